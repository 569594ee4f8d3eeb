// The list of hooked values that most list tests work on, with its item type and its capacity.
#pragma once

#include "linked_list/segmented_linked_list.h"
#include "test_elements.h"

namespace list_test {

using hooked_list = linked_list::segmented_linked_list_customsize<hooked_value>;
using hooked_item = hooked_list::item_type;
// 3: the tests cross segment boundaries after a handful of elements.
inline constexpr int hooked_capacity = hooked_list::capacity;
static_assert(hooked_capacity == 3);

}  // namespace list_test
