// The single cells of the echolines: a ring cell (`ai::general_echoline_innercell`), which holds
// one past value of a cell or one past class vector, and a line cell
// (`ai::general_echoline_outputcell`), which holds one class vector of an echoline line and, as a
// stage, the value of every predicted cell of the futureline elements.
//
// What a cell holds depends on its pipeline: one cell value in the input and operant cells
// (pipelines 1 and 13), an 8-float class vector in the inner input of an input cell (pipeline 2),
// a 4-float class vector in an output cell (pipeline 3).
//
// Constructed: a cell value empty; a vector zero bytes (the init or the net file writes it before
// it is read). Empty (`init`): a cell value re-armed, a vector 0.0 in every lane.
//
// Thread safety: plain values; the net's passes serialise access to them.
#pragma once

#include "linked_list/element_traits.h"
#include "math/cell_value.h"
#include "net/records/pipeline_composition.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/value_records.h"

namespace ai {

// What one echoline cell of a pipeline holds.
template <int Pipeline>
struct echoline_payload {
    using type = cell_value;  // pipelines 1 and 13
};
template <>
struct echoline_payload<pipelines::pipeline_id::inner_input> {
    using type = weights_A<8>;
};
template <>
struct echoline_payload<pipelines::pipeline_id::output_cells> {
    using type = weights_A<4>;
};
template <int Pipeline>
using echoline_payload_t = typename echoline_payload<Pipeline>::type;

// Elements per segment of the echoline cells: one 4096-byte budget divided by the cell's size in
// the layout that saved nets were cut by (8, 16 or 32 bytes).
constexpr int echoline_cell_capacity(int pipeline) {
    return pipeline == pipelines::pipeline_id::inner_input    ? 127
           : pipeline == pipelines::pipeline_id::output_cells ? 255
                                                              : 510;
}

// Sets an echoline payload to its empty content.
inline void clear_payload(cell_value& value) {
    rearm(value);
}
template <int N>
void clear_payload(weights_A<N>& vector) {
    vector.set_zero();
}

// A ring cell: one past value (pipelines 1, 13) or one past class vector (pipelines 2, 3).
template <class S>
struct general_echoline_innercell<S, 1> {
    static constexpr int segment_capacity = echoline_cell_capacity(S::pipeline);

    echoline_payload_t<S::pipeline> value{};

    // A cell value re-armed, a vector zeroed.
    void init() {
        clear_payload(value);
        pipelines::count(pipelines::statistics.values_constructed_counter);
    }

    // Owns nothing.
    void destroy() { pipelines::count(pipelines::statistics.values_destroyed_counter); }
};

// The line cell's stage: one payload.
template <class S>
struct general_echoline_outputcell<S, 0> {
    echoline_payload_t<S::pipeline> value{};
};

QUINDEL_DEFINE_STAGE_WRAPPER(general_echoline_outputcell);

// A cell of an output line or of the operant output line: one class vector.
template <class S>
struct general_echoline_outputcell<S, 1> : general_echoline_outputcell__PW<S> {
    static constexpr int segment_capacity = echoline_cell_capacity(S::pipeline);

    // Every lane 0.0.
    void init() {
        clear_payload(this->value);
        pipelines::count(pipelines::statistics.values_constructed_counter);
    }

    // Owns nothing.
    void destroy() { pipelines::count(pipelines::statistics.values_destroyed_counter); }
};

}  // namespace ai
