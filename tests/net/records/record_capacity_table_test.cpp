// The capacity table of the element records: every record type that the net keeps in segmented
// lists, with the number of elements one segment holds. As in the lists' own table, a capacity is
// cut from a byte budget per item (4096, or 8192 for the output classifiers) less 12 bytes for
// the fill count and the two links, divided by the element's size in the 32-bit layout that saved
// nets were made with; the pointer lists keep 1020 pointers so that an item was one pool page.
// The capacities are part of every saved net, so each row is checked at compile time.
#include <gtest/gtest.h>

#include "linked_list/element_traits.h"
#include "linked_list/pointer_list.h"
#include "linked_list/segmented_linked_list.h"
#include "net/records/element_records.h"
#include "tests/linked_list/capacity_row.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace record_capacity_table_test {
namespace {

using namespace pipelines;

using capacity_table::capacity_row;
using capacity_table::item_alignment;

template <int P>
using value_ring_cell = ai::general_echoline_innercell<CS<P, 8>>;
using class_ring_cell_2 = ai::general_echoline_innercell<CS<2, 6>>;
using class_ring_cell_3 = ai::general_echoline_innercell<CS<3, 8>>;
template <int P, int Level>
using line_cell = ai::general_echoline_outputcell<CS<P, Level>>;

// Ring cells.
static_assert(capacity_row<value_ring_cell<1>>(510, 4096, 8));
static_assert(capacity_row<value_ring_cell<13>>(510, 4096, 8));
static_assert(capacity_row<class_ring_cell_3>(255, 4096, 16));
static_assert(capacity_row<class_ring_cell_2>(127, 4096, 32));

// Line cells of the output lines and the operant output line.
static_assert(capacity_row<line_cell<3, 11>>(255, 4096, 16));
static_assert(capacity_row<line_cell<3, 13>>(255, 4096, 16));
static_assert(capacity_row<line_cell<2, 9>>(127, 4096, 32));
static_assert(capacity_row<line_cell<2, 11>>(127, 4096, 32));

// Operant line cells.
static_assert(capacity_row<operant_line_cell<2>>(63, 4096, 64));
static_assert(capacity_row<operant_line_cell<3>>(51, 4096, 80));

// Futureline elements.
static_assert(capacity_row<futureline_element<1>>(18, 4096, 224));
static_assert(capacity_row<futureline_element<13>>(18, 4096, 224));

// Output classifiers: two-page budgets.
static_assert(capacity_row<output_classifier<5>>(73, 8192, 112));
static_assert(capacity_row<output_classifier<6>>(73, 8192, 112));
static_assert(capacity_row<output_classifier<11>>(12, 8192, 672));
static_assert(capacity_row<output_classifier<12>>(12, 8192, 672));

// The root cells.
static_assert(capacity_row<input_cell>(8, 4096, 480));
static_assert(capacity_row<output_cell>(9, 4096, 432));
static_assert(capacity_row<operant_cell>(46, 4096, 88));

// Energy levels, and the tables themselves in the annealing's working lists.
static_assert(capacity_row<ai::operant_input_energy_level_struct>(145, 4096, 28));
static_assert(capacity_row<ai::operant_input_energy_levels_struct>(113, 4096, 36));
static_assert(capacity_row<type_array::NT_W<float>>(1021, 4096, 4));

// Splitters (two classifier list headers), a list type that no operation of the net uses.
static_assert(capacity_row<assoc_splitter>(102, 4096, 40));

// The association-cell pointers of the fourth predicted cells.
template <int P>
using pointer_segment = typename assoc_pointer_list<P>::segment_type;
static_assert(pointer_segment<1>::capacity == 1020 && 1020 == (4096 - 16) / 4);
static_assert(pointer_segment<13>::capacity == 1020);

// Element types that hold SSE vectors make 16-byte aligned items.
static_assert(item_alignment<class_ring_cell_2>() == 16);
static_assert(item_alignment<class_ring_cell_3>() == 16);
static_assert(item_alignment<line_cell<3, 11>>() == 16);
static_assert(item_alignment<line_cell<2, 9>>() == 16);
static_assert(item_alignment<operant_line_cell<2>>() == 16);
static_assert(item_alignment<operant_line_cell<3>>() == 16);
static_assert(item_alignment<output_classifier<5>>() == 16);
static_assert(item_alignment<output_classifier<11>>() == 16);
static_assert(item_alignment<input_cell>() == 16);
static_assert(item_alignment<output_cell>() == 16);
// The operant cells hold no vector.
static_assert(item_alignment<operant_cell>() < 16);

}  // namespace
}  // namespace record_capacity_table_test
