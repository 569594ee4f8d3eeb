// The association-cell pointer list of a futureline element's fourth predicted cell
// (`ai::ptr_to_oper_assoc_cell_a`, CS<1,15> and CS<13,15>): a pointer list of association cells
// (`ai::ptr_to_oper_assoc_cell_base1`, one pointer to a splitter of the association-cell array
// each) followed by the input or operant cell that owns the list. In this net the list stays
// empty; it is built, saved and released like every other list.
//
// Ownership: the list owns its items; the pointers and the owner own nothing. The list cannot be
// copied (a copy would share its items). Thread safety: as every segmented list.
#pragma once

#include "linked_list/pointer_list.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"

namespace ai {

// One pointer to an association cell. Constructed null.
template <class S>
struct ptr_to_oper_assoc_cell_base1<S, 1> {
    pipelines::assoc_splitter* cell = nullptr;
};

// The pointer list with its owner, the cell element (input or operant cell) whose futureline holds
// it.
template <class S>
struct ptr_to_oper_assoc_cell_a<S, 1>
    : linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base2<
          pipelines::assoc_pointer<S::pipeline>,
          pipelines::elem_with_index_pct<pipelines::CS<S::pipeline, 2>>> {
    ptr_to_oper_assoc_cell_a() = default;
    ptr_to_oper_assoc_cell_a(const ptr_to_oper_assoc_cell_a&) = delete;
    ptr_to_oper_assoc_cell_a& operator=(const ptr_to_oper_assoc_cell_a&) = delete;
};

}  // namespace ai
