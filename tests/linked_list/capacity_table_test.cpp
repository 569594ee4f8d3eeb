// The capacity table: every element type that lists are made of, with the number of elements
// one segment holds. A capacity is cut from a byte budget per item (4096, or 8192 for the output
// classifiers) less 12 bytes for the fill count and the two links, divided by the element's size
// in the 32-bit layout that saved nets were made with. The capacities are part of every saved net,
// so each row is checked here at compile time, against the constant and against the cut.
#include <gtest/gtest.h>

#include "linked_list/element_traits.h"
#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "test_elements.h"
#include "tests/linked_list/capacity_row.h"

namespace {

using capacity_table::capacity_row;
using capacity_table::item_alignment;

static_assert(capacity_row<type_array::NT_W<float>>(1021, 4096, 4));
static_assert(capacity_row<ai::cell_value>(510, 4096, 8));

// The test element types; hooked_value has a small budget of its own.
static_assert(capacity_row<list_test::hooked_value>(3, 48, 12));
static_assert(capacity_row<list_test::sse_block>(127, 4096, 32));
static_assert(capacity_row<list_test::raw_word>(1021, 4096, 4));

// Element types that hold SSE vectors make 16-byte aligned items.
static_assert(item_alignment<list_test::sse_block>() == 16);

}  // namespace
