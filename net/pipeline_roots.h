// The net's four pipeline structures, reached through four global pointers: the input cells
// (`inputs_pipeline`), the output cells (`outputs_pipeline`), the association-cell array
// (`assoc_cells_pipeline`) and the operant cells (`operants_pipeline`). They are built, released
// and archived in this order (root order).
//
// `ai::build_pipelines` builds every root whose pointer is null in its empty state: the three
// lists without cells, the array with all 1024 splitters' classifier lists empty; a root that
// exists is left as it is. `ai::free_pipelines` releases every root that exists (every nested
// list of every cell, classifier and splitter emptied with the destroy hooks, then the root
// deleted) and sets its pointer to null; a missing root is skipped. The resizes set the number
// of cells of a list root; every new cell is brought to its empty state and numbered with its
// position.
//
// Both operations are plain functions. The net classes run them as their build and release of
// the pipelines: in the net's constructor and destructor and in the loading of a net file.
//
// Thread safety: the pointers are plain globals. Building, releasing and resizing take no lock
// of their own: their callers hold the net's lock `flexi_semaphore` (the net's constructor,
// destructor, loading and count setters), and no pass runs meanwhile. The step passes read the
// pointers and walk the roots without the lock.
// Invariants: a pointer is null or points at a root built by build_pipelines (or by the loader);
// a released root's pointer is null; every cell of a list root holds its position as its index
// word while the lists are sized only by these resizes.
#pragma once

#include <cstdint>

#include "net/records/element_records.h"
#include "net/records/net_roots.h"

extern pipelines::inputs_root* inputs_pipeline;
extern pipelines::outputs_root* outputs_pipeline;
extern pipelines::assoc_cells_root* assoc_cells_pipeline;
extern pipelines::operants_root* operants_pipeline;

namespace ai {

// The four global roots. REQUIRES: all four are built (a net object exists and no load is
// rebuilding them) when a pass walks them.
inline net_roots global_net_roots() {
    return {inputs_pipeline, outputs_pipeline, assoc_cells_pipeline, operants_pipeline};
}

// Builds, in root order, every root whose pointer is null (see above). Throws std::bad_alloc
// when a root cannot be allocated; the roots built before stay.
void build_pipelines();

// Releases, in root order, every root that exists and sets its pointer to null; a second call
// does nothing.
void free_pipelines();

// Sets the number of input, output or operant cells to n: removed cells (from the end) are
// destroyed and emptied items freed; new cells get their empty state and their position as
// their index word; the cells that stay keep theirs. A negative n is refused.
// REQUIRES: the root exists; the caller holds flexi_semaphore. Throws std::bad_alloc when an
// item cannot be allocated.
void resize_input_cells(int32_t n);
void resize_output_cells(int32_t n);
void resize_operant_cells(int32_t n);

}  // namespace ai

// The current root of the operant cells and of the input cells, as the passes read them
// (null while no net exists).
inline pipelines::operants_root* current_operants_pipeline() {
    return operants_pipeline;
}
inline pipelines::inputs_root* current_inputs_pipeline() {
    return inputs_pipeline;
}
