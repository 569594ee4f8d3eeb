// The net object: one small polymorphic object whose class chain fixes which net structure is
// built and how it is stepped. Its cells do not live in it: they live in the four pipeline roots
// (net/pipeline_roots.h), which the object builds when it is constructed and releases when it is
// destroyed. The controller creates the one net object, keeps it in `net_instance`, gives it its
// two settings and its cell counts, steps it and deletes it.
//
// Class chain (single inheritance, each derived from the one before):
//   `void_class` → `pipelines::pipelines_collection_base` → `ai::pipelines_collection` (the
//   description of the net structure; build_pipelines and free_pipelines)
//   → `ai::quinde_1_net_ct` (the construction: floating-point set-up, random seed, roots built;
//   update_cells over the input and output cells; the net file's archive operations)
//   → `ai::quinde_1_with_echolines_ct` (the two settings; apply_parameters and
//   clear_cell_states, the latter over the inputs only)
//   → `ai::operant_quinde1_with_echolines_ct` (the one class that is instantiated: settings and
//   counts, the step's passes and operations, value access, the end-of-step advance;
//   update_cells with the association cells; clear_cell_states over inputs, outputs and
//   operants).
// The four archive operations (save_roots, load_roots, save_contents, load_contents), the two
// passes of the net file on save and on load, have no body but in the operant net; they are
// declared with the net rather than with the collection because the archives are the net's
// (persistence sits above the records). A walk over the cells that changes nothing in this net
// structure is left out. Files: net/net_file.cpp, net/net_passes.h, net/net_step_operations.h,
// net/input_annealing.h.
// No class has a virtual destructor: the net is deleted as its most derived class, which is
// final, and the bases' destructors are protected.
//
// Invariants: at most one net object exists at a time (constructing a second one is refused);
// while it exists its four roots are built (but inside a load, which rebuilds them).
//
// Thread safety: the object carries no lock of its own. The settings, the counts and
// clear_cell_states hold the net's lock `flexi_semaphore` (re-entrant per thread) through
// myFlexiSemaphoreLock, so a caller that holds it may call them; they wait while another thread
// holds it. The count readers, the value access, the passes, the step operations and
// advance_step take no lock (but a classifier's append during learning, which holds the net's
// lock for that append): the controller runs them in its step, which it serialises itself, and
// the lists must not change shape meanwhile. The floating-point set-up is a per-thread setting
// that only the thread that constructs the net receives.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "math/cell_value.h"
#include "net/cells/annealing_callback.h"
#include "net/cells/association_passes.h"
#include "net/cells/energy_levels.h"
#include "net/net_passes.h"
#include "net/net_step_operations.h"
#include "net/net_value_access.h"
#include "net/pipeline_roots.h"
#include "net/records/element_records.h"

namespace persistence {
class net_oarchive;
class net_iarchive;
}  // namespace persistence

namespace ai {

// The size of a buffer that holds every name net_file_name forms, its terminating zero included.
inline constexpr int net_file_name_capacity = 64;

// The floating-point mode the net computes in, set on the calling thread only: SSE flush-to-zero
// and denormals-are-zero where the processor has them (setup_sse_flags), every SSE exception
// masked and rounding to nearest. The x87 control word is left as the system sets it: ai::exp
// forms its result in x87 extended precision, and a reduced precision on one thread would make
// its results depend on the thread that calls it.
void setup_net_floating_point();

// The net as the stepping base of the net classes: its constructor sets up the building thread
// and builds the pipelines.
template <class PC>
class quinde_1_net_ct : public PC {
  public:
    // In this order: the collection's part (refused with myException while another net object
    // exists; the file suffix set, the root pointers null); the floating-point set-up of the
    // calling thread; its 15-bit random generator seeded with the current time in seconds; the
    // four roots built. Throws std::bad_alloc when a root cannot be built (nothing is left
    // built, and no net object exists).
    quinde_1_net_ct();

    // --- the net file ---

    // The roots pass and the contents pass of the net file, on save and on load
    // (persistence/net_file_passes.h): save_to_archive and load_from_archive run them in turn. The
    // version is -1 and is not read.
    virtual void save_roots(persistence::net_oarchive& archive, int version) = 0;
    virtual void load_roots(persistence::net_iarchive& archive, int version) = 0;
    virtual void save_contents(persistence::net_oarchive& archive, int version) = 0;
    virtual void load_contents(persistence::net_iarchive& archive, int version) = 0;

    // --- the update walks ---

    // The update of the cells. Here the output-line steps of the input and output cells
    // (ai::update_io_cells, net_step_operations.h); the operant net adds the association cells.
    virtual void update_cells();

    // The default name of the net's file, with its terminating zero: "net_", the
    // number 4, the file suffix, ".dat". REQUIRES: the buffer holds net_file_name_capacity
    // characters.
    virtual void net_file_name(char* buffer) const;

    // Writes the net file's archive (header, roots pass, contents pass) to the
    // stream, then clears the thread's pool_hint and free_check_bits, also when the archive
    // fails. Takes no lock. Throws the archive's error when the stream fails; the net is not
    // changed.
    virtual void save_to_archive(std::ostream& stream);

    // Under the net's lock, releases the roots and loads the net from the stream:
    // the header, the roots pass and the contents pass into roots of the load's own, checked as
    // they are read, installed only when the whole load succeeded. True then; false on any
    // refusal or failure, with every root missing and nothing left behind. During the load the
    // thread's alignment is 16 (kept); afterwards alignment and keep_alignment are back to what
    // they were and pool_hint and free_check_bits are 0.
    virtual bool load_from_archive(std::istream& stream);

    // The default name formed by net_file_name.
    std::string default_file_name() const;

  protected:
    // Releases the four roots.
    ~quinde_1_net_ct();
};

// The net with echolines: adds the two settings.
template <class PC>
class quinde_1_with_echolines_ct : public quinde_1_net_ct<PC> {
  public:
    // The two settings (the controller sets 30 and 6); both 0 after construction. They name the
    // net's file and are handed to the cells by apply_parameters; they are not stored in the
    // file.
    int32_t parameters[2];

    quinde_1_with_echolines_ct();

    // Hands the settings to the cells. Every per-cell hook that receives them is
    // empty in this net structure (it would walk its lists and change nothing), so the walk over
    // the cells is left out and the operation changes nothing. Runs under the caller's lock.
    virtual void apply_parameters() {}

    // The default name of the file: "net_c_", the two settings each followed by "_", the number 4,
    // the file suffix, ".dat". REQUIRES: as for the base's.
    void net_file_name(char* buffer) const override;

    // Clears the time-dependent state of every input cell (its value ring, its
    // futureline elements' values, its classifier's echoline memory), under the net's lock.
    // Current and previous values, predictions, prototypes and energy-level tables stay.
    virtual void clear_cell_states();

  protected:
    ~quinde_1_with_echolines_ct() = default;
};

// The operant net: the net object that the controller creates.
template <class PC>
class operant_quinde1_with_echolines_ct final : public quinde_1_with_echolines_ct<PC> {
  public:
    operant_quinde1_with_echolines_ct() = default;
    ~operant_quinde1_with_echolines_ct() = default;

    // --- settings and counts ---

    // Under the net's lock: setting `index` := value, then apply_parameters. An index other
    // than 0 or 1 changes nothing.
    void set_parameter(int32_t value, int32_t index);

    // Under the net's lock: the inputs (outputs) resized to n cells, new cells empty and
    // numbered with their position, then apply_parameters. A negative n changes nothing.
    // Throws std::bad_alloc when a segment cannot be allocated (the lock is released).
    void set_input_count(int32_t n);
    void set_output_count(int32_t n);

    // Under the net's lock: the operants resized to exactly one cell (the one operant keeps its
    // values when it exists). Throws std::bad_alloc as above.
    void set_operant_count();

    // The number of cells of each list; no lock.
    int32_t input_count() const { return inputs_pipeline->size(); }
    int32_t output_count() const { return outputs_pipeline->size(); }
    int32_t operant_count() const { return operants_pipeline->size(); }

    // --- the net file (net/net_file.cpp) ---

    // The archive operations over the four roots (save) or over the load's own roots (load).
    void save_roots(persistence::net_oarchive& archive, int version) override;
    void load_roots(persistence::net_iarchive& archive, int version) override;
    void save_contents(persistence::net_oarchive& archive, int version) override;
    void load_contents(persistence::net_iarchive& archive, int version) override;

    // The default name of the file: "net_o_", the two settings each followed by "_", the number 4,
    // the file suffix, ".dat": net_o_30_6_4_insightful_operant_7.dat with the controller's
    // settings. REQUIRES: as for the base's.
    void net_file_name(char* buffer) const override;

    // Saves the net to the named file (null: the default name at this moment). The archive is
    // written to a temporary file beside it, flushed and closed, and renamed over the name only
    // when all of it was written; on any failure the temporary file is removed, the file of that
    // name stays as it was, and the failure is shown on the console and appended to
    // "syslog.log" with its reason. No lock. True when the file was replaced.
    bool save_net(const char* name);

    // Loads the net from the named file (null: the default name at this moment), under the net's
    // lock: the roots are released; a missing or empty file, one that cannot be opened and one
    // that load_from_archive refuses give false and four new empty roots. Throws std::bad_alloc
    // only when the empty roots cannot be built.
    bool load_net(const char* name);

    // load_net, then clear_cell_states when `clear` is set; the result of load_net.
    bool load_net_and_clear(const char* name, bool clear);

    // --- end of step and reset ---

    // Moves every cell to the next step, in root order (net_object.cpp tells the moves); every
    // current field is empty afterwards. No lock.
    void advance_step();

    // Clears the time-dependent state of the inputs, the outputs and the operants, in this order,
    // under the net's lock: their value rings and class rings reset, their futureline elements'
    // values emptied, their echoline lines' vectors zeroed. Current and previous values,
    // predictions, prototypes and energy-level tables stay.
    void clear_cell_states() override;

    // --- the step (net_passes.h and net_step_operations.h tell what each reads and writes) ---

    // The per-step pass: every cell's new value into its class history and its echolines.
    void net_level2_pass() { ai::net_level2_pass(global_net_roots()); }

    // The update of the cells: the output-line steps of the input and output cells, then the
    // association cells' prediction (ai::update_cells): the net predicts in the step's own mode.
    void update_cells() override;

    // The update step: update_cells of `net_instance` (the global net object, whichever object
    // this is called on; this object's own while `net_instance` is null), then the learning of
    // the output lines and the association cells (ai::update_step_learning).
    void update_step();

    // The update-output-lines pass: the predictions for the annealing from the operant lines.
    void update_output_lines_pass() { ai::update_output_lines_pass(global_net_roots()); }

    // The classify pass: every output's `value` and every input's `input` classified and stored
    // into its class history.
    void classify_pass() { ai::classify_pass(global_net_roots()); }

    // --- the annealing's evaluations (net_passes.h) ---

    // The evaluations run on the global roots, so a decision may keep their parts in its
    // evaluation memo (net/evaluation_memo.h).
    static constexpr bool evaluates_global_roots = true;

    // One evaluation of the net's energy under the cells' trial values: with a target entry, the
    // energies are appended to its values; the trace may be null.
    float run_main_step_with_values(const operant_input_energy_level_struct& values,
                                    operant_input_energy_level_struct* target, bool pass_flag,
                                    energy_trace_table* trace) {
        return ai::run_main_step_with_values(global_net_roots(), values, target, pass_flag, trace);
    }

    // One evaluation without values.
    float run_main_step(bool pass_flag, energy_trace_table* trace) {
        return ai::run_main_step(global_net_roots(), pass_flag, trace);
    }

    // The association dispatch: the association pass that the step mode and the flag select
    // (ai::select_assoc_pass, net/cells/association_passes.h): step_mode_step variant 1,
    // step_mode_evaluate variant 4 or 5, step_mode_anneal and step_mode_none variant 2 or 3 (the
    // annealing entry runs step_mode_anneal with the flag clear), any other mode nothing.
    void select_assoc_pass(int32_t step_mode, bool flag) {
        ai::select_assoc_pass(*assoc_cells_pipeline, *outputs_pipeline, *inputs_pipeline, step_mode,
                              flag);
    }

    // --- the decision (net/input_annealing.h tells what it reads and writes) ---

    // The annealing entry: the annealing's association pass, then an input annealer run on
    // `net_instance` (the global net object, whichever object this is called on; this object's
    // own while `net_instance` is null) with the trace (may be null) and the callback, which is
    // asked for every candidate of the decision what the output would take. Draws from the
    // calling thread's random generator. Throws std::bad_function_call when the callback is
    // empty, std::bad_alloc when a table cannot grow.
    void anneal_inputs(energy_trace_table* trace, annealing_callback callback);

    // --- the collectors of the step and the status screen (net_value_access.h) ---

    void collect_io_records(std::vector<energy_level_pairs>& records) {
        ai::collect_io_records(*inputs_pipeline, *outputs_pipeline, records);
    }

    void collect_display_records(display_records& owner) {
        ai::collect_display_records(*inputs_pipeline, *outputs_pipeline, owner);
    }

    // --- value access (net_value_access.h tells each operation) ---

    float input_value(int32_t a) { return ai::input_value(*inputs_pipeline, a); }
    float previous_input_value(int32_t a) { return ai::previous_input_value(*inputs_pipeline, a); }
    operant_input_energy_levels_struct* input_record(int32_t a) {
        return ai::input_record(*inputs_pipeline, a);
    }
    void set_input_trial_value(int32_t a, float v, bool to_trial_input) {
        ai::set_input_trial_value(*inputs_pipeline, a, v, to_trial_input);
    }
    void set_input_trial_value_weighted(int32_t a, float v, bool to_trial_input, float w) {
        ai::set_input_trial_value_weighted(*inputs_pipeline, a, v, to_trial_input, w);
    }

    cell_value output_prediction(int32_t a) { return ai::output_prediction(*outputs_pipeline, a); }
    float output_prediction_value(int32_t a) {
        return ai::output_prediction_value(*outputs_pipeline, a);
    }
    float previous_output_prediction(int32_t a) {
        return ai::previous_output_prediction(*outputs_pipeline, a);
    }
    cell_value output_discrepancy(int32_t a) {
        return ai::output_discrepancy(*outputs_pipeline, a);
    }
    void set_output_value(int32_t a, float v) { ai::set_output_value(*outputs_pipeline, a, v); }
    void set_output_trial_value(int32_t a, float v) {
        ai::set_output_trial_value(*outputs_pipeline, a, v);
    }
    operant_input_energy_levels_struct* output_record(int32_t a) {
        return ai::output_record(*outputs_pipeline, a);
    }

    void set_operant_value(const cell_value& v) { ai::set_operant_value(*operants_pipeline, v); }
    void set_operant_reference(const cell_value& r, const cell_value& extra) {
        ai::set_operant_reference(*operants_pipeline, r, extra);
    }
    cell_value operant_previous_reference(int32_t a) {
        return ai::operant_previous_reference(*operants_pipeline, a);
    }
    float total_operant_difference() { return ai::total_operant_difference(*operants_pipeline); }

    void collect_step_values(operant_input_energy_level_struct& entry) {
        ai::collect_step_values(*operants_pipeline, *inputs_pipeline, entry);
    }

    template <int N>
    void set_pipeline_inputs(const float* values) {
        ai::set_pipeline_inputs<N>(*inputs_pipeline, values);
    }
};

// The one net object class of the system.
using operant_net = operant_quinde1_with_echolines_ct<pipelines::net_collection>;

extern template struct pipelines_collection<insightful_net_structure7__insightful_net_structure7,
                                            insightful_net_structure7___insightful_operant_7>;
extern template class quinde_1_net_ct<pipelines::net_collection>;
extern template class quinde_1_with_echolines_ct<pipelines::net_collection>;
extern template class operant_quinde1_with_echolines_ct<pipelines::net_collection>;

}  // namespace ai

// The one net object; null while there is none. Written only by the controller, which creates
// and deletes the net.
extern ai::operant_net* net_instance;

// The suffix of the net's file names, "_insightful_operant_7": set by the net's construction.
extern const char* net_file_suffix;
