// The net object: construction and release, the settings and counts, the update of the cells
// and the update step, the annealing entry, the end-of-step advance and the clearing of the cell
// states.
#include "net/net_object.h"

#include <xmmintrin.h>

#include <atomic>
#include <ctime>
#include <utility>

#include "math/random15.h"
#include "math/sse_setup.h"
#include "net/input_annealing.h"
#include "net/records/record_walks.h"
#include "runtime/my_exception.h"
#include "runtime/my_flexi_semaphore.h"

constinit ai::operant_net* net_instance = nullptr;
constinit const char* net_file_suffix = nullptr;

namespace ai {

namespace {

// Whether a net object exists: its construction would set the root pointers of the one that
// exists to null and abandon that net's cells.
std::atomic<bool> net_object_exists{false};

template <class L>
void advance_cells(L& list) {
    linked_list::for_each_element(list, [](auto& cell) { cell.advance(); });
}

template <class L>
void clear_cells(L& list) {
    linked_list::for_each_element(list, [](auto& cell) { cell.clear_states(); });
}

}  // namespace

void setup_net_floating_point() {
    setup_sse_flags();
    _mm_setcsr((_mm_getcsr() | mxcsr_exception_masks) & ~mxcsr_rounding_control);
}

// --- the pipelines collection ---

template <class Structure, class Variant>
pipelines_collection<Structure, Variant>::pipelines_collection() {
    if (net_object_exists.exchange(true)) {
        throw myException(0, "a net object exists already: a second one is not built");
    }
    net_file_suffix = file_suffix;
    inputs_pipeline = nullptr;
    outputs_pipeline = nullptr;
    assoc_cells_pipeline = nullptr;
    operants_pipeline = nullptr;
}

template <class Structure, class Variant>
pipelines_collection<Structure, Variant>::~pipelines_collection() {
    net_object_exists = false;
}

template <class Structure, class Variant>
void pipelines_collection<Structure, Variant>::build_pipelines() {
    ai::build_pipelines();
}

template <class Structure, class Variant>
void pipelines_collection<Structure, Variant>::free_pipelines() {
    ai::free_pipelines();
}

// --- the net classes ---

template <class PC>
quinde_1_net_ct<PC>::quinde_1_net_ct() {
    setup_net_floating_point();
    seed_random15(static_cast<uint32_t>(std::time(nullptr)));
    try {
        PC::build_pipelines();
    } catch (...) {
        // The roots built before the failure go with the half-built net.
        PC::free_pipelines();
        throw;
    }
}

template <class PC>
quinde_1_net_ct<PC>::~quinde_1_net_ct() {
    PC::free_pipelines();
}

template <class PC>
void quinde_1_net_ct<PC>::update_cells() {
    ai::update_io_cells(global_net_roots());
}

template <class PC>
quinde_1_with_echolines_ct<PC>::quinde_1_with_echolines_ct() : parameters{0, 0} {}

template <class PC>
void quinde_1_with_echolines_ct<PC>::clear_cell_states() {
    myFlexiSemaphoreLock net_lock;
    clear_cells(*inputs_pipeline);
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::set_parameter(int32_t value, int32_t index) {
    myFlexiSemaphoreLock net_lock;
    if (index != 0 && index != 1) {
        return;
    }
    this->parameters[index] = value;
    this->apply_parameters();
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::set_input_count(int32_t n) {
    myFlexiSemaphoreLock net_lock;
    resize_input_cells(n);
    this->apply_parameters();
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::set_output_count(int32_t n) {
    myFlexiSemaphoreLock net_lock;
    resize_output_cells(n);
    this->apply_parameters();
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::set_operant_count() {
    myFlexiSemaphoreLock net_lock;
    resize_operant_cells(1);
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::update_cells() {
    ai::update_cells(global_net_roots());
}

// The update of the cells is the global net's: only one net object exists at a time, so this
// object is either it or a net that the controller has not (or no longer) published, which runs
// its own.
template <class PC>
void operant_quinde1_with_echolines_ct<PC>::update_step() {
    quinde_1_net_ct<PC>* const global_net = net_instance;
    (global_net != nullptr ? global_net : this)->update_cells();
    ai::update_step_learning(global_net_roots());
}

// The annealer works on the global net, as the update of the cells does.
template <class PC>
void operant_quinde1_with_echolines_ct<PC>::anneal_inputs(energy_trace_table* trace,
                                                          annealing_callback callback) {
    operant_quinde1_with_echolines_ct<PC>* const global_net = net_instance;
    ai::anneal_inputs(global_net != nullptr ? *global_net : *this, trace, std::move(callback));
}

// In root order. Every input cell: `trial_input` emptied; `input` moved into `previous_input`
// and emptied; its classifier's end-of-step hook; `input_difference` moved into
// `previous_input_difference` and emptied; every futureline element advanced (its predicted
// cells keep their value or take their prediction, their prediction states and statistics start
// empty). Every output cell: `value` falls back to `pending_value`, which is emptied; its value
// statistics start empty; `value` moves into `previous_value` and is emptied; `prediction` falls
// back to `pending_prediction`, which is emptied, then moves into `previous_prediction` and is
// emptied; both flag bytes 0; its classifier's end-of-step hook. (The association cells hold
// nothing that moves.) Every operant cell: `value` emptied; `reference` and `difference` moved
// into their previous fields and emptied; every futureline element advanced. The value rings
// stay.
template <class PC>
void operant_quinde1_with_echolines_ct<PC>::advance_step() {
    advance_cells(*inputs_pipeline);
    advance_cells(*outputs_pipeline);
    advance_cells(*operants_pipeline);
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::clear_cell_states() {
    myFlexiSemaphoreLock net_lock;
    clear_cells(*inputs_pipeline);
    clear_cells(*outputs_pipeline);
    clear_cells(*operants_pipeline);
}

template struct pipelines_collection<insightful_net_structure7__insightful_net_structure7,
                                     insightful_net_structure7___insightful_operant_7>;
template class quinde_1_net_ct<pipelines::net_collection>;
template class quinde_1_with_echolines_ct<pipelines::net_collection>;
template class operant_quinde1_with_echolines_ct<pipelines::net_collection>;

}  // namespace ai
