// The element count of a list of cell values, as the passes compute it for their indices.
#include "net/records/array_addressing.h"

namespace type_array {

int32_t cell_value_count_plus(
    const linked_list::segmented_linked_list_customsize<ai::cell_value>& list, int32_t offset) {
    return list.size() + offset;
}

}  // namespace type_array
