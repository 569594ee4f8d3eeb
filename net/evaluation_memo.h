// The evaluation memo of one decision: the input annealing evaluates the net's energy thousands
// of times per decision (net/input_annealing.h), yet within one decision most of those
// evaluations meet a configuration whose parts an earlier evaluation of the same decision has
// already worked out. The memo keeps those parts and puts them back in place instead of
// recomputing them, so that every evaluation leaves in the net, bit for bit, what the plain
// evaluation pass (net/net_passes.h) leaves, and returns the same energy.
//
// What it relies on, within one decision (between the annealing's association pass and the end
// of anneal_inputs): the second predicted cells, the classifiers, the lines' windows, the
// operants' `reference` and `value` and the list shapes do not change; an input's energy-level
// table changes only where the annealer takes the input's record (input_record), and the class
// histories only in the classify pass. So:
// - an input's class vector and first cells are a function of the value it classifies
//   (`trial_value`), an output's of its `alternative_value`: only a cell whose value's bits
//   changed since the memo's last classification is classified again;
// - after the classifications of an evaluation (classify_evaluation_trials), the third predicted
//   cells that the predictions leave are a function of the association key: the pass flag,
//   every input's class vector and every output's class mask, as raw bits. A new key runs the
//   restart and the predictions plainly and keeps every third cell's prediction state; a known
//   key copies the kept states back into the cells.
// - a cell's energy, and the cumulative values it writes into its fourth predicted cells, are a
//   function of the energy key: the association entry, the cell's place (operants first, then
//   inputs), the table generation (moved on whenever the annealer takes an input's record), and
//   the raw bits of the cell's course start and target (an operant's `reference` and `value`, an
//   input's `trial_value`). A new key computes the energy plainly (operant_cell_energy,
//   input_cell_energy) and keeps it with the fourth cells' states; a known key copies them back.
// The energies are then added in the evaluation's order (each list from 0.0 in list order, the
// inputs' sum plus the operants' sum), and appended to a target entry the same way.
//
// What bypasses it: an evaluation with a trace, and any evaluation while the debug trace is on,
// runs the plain pass (and what it leaves is still what the keys say, so later evaluations may
// use the memo again). The classify pass forgets everything kept.
//
// The verify check (for tests): every evaluation that the memo answers is also run plainly right
// after, with a scratch target, and the result, every cell's energy and every third and fourth
// predicted cell compared bit for bit; a difference throws std::logic_error with the part named.
// The plain run leaves the net as it would anyway.
//
// Memory: the kept states grow with the distinct keys of the decision (about a hundred
// association entries and a few thousand cell energies for the controller's net after some
// learning) and are freed with the memo. An evaluation whose keys are all known allocates
// nothing but the growth of its target entry's values, as the plain one does. Throws
// std::bad_alloc when a table cannot grow; the net is then left as after a plain evaluation's
// classifications and predictions.
//
// Thread safety: none of its own; the memo belongs to the decision, in the thread of the
// controller's step.
#pragma once

#include <cstdint>
#include <vector>

#include "math/cell_value.h"
#include "net/cells/energy_levels.h"
#include "net/pipeline_roots.h"
#include "net/records/element_records.h"
#include "net/records/energy_levels.h"

namespace ai {

// How anneal_inputs evaluates: with the memo (the default), plainly, or with the memo checked
// against the plain evaluation on every evaluation it answers (tests and benchmarks set it). Read
// at the start of every decision, in the step's thread: set it only while no decision runs.
enum class evaluation_memo_mode { on, off, verify };
extern evaluation_memo_mode evaluation_memo_setting;

// An open-addressing table from keys of a fixed number of 32-bit words to entry numbers; it
// never removes a key but all of them at once.
class word_key_table {
  public:
    explicit word_key_table(int32_t key_words);

    // The entry number of the key, or -1 when it is not in the table.
    int32_t find(const uint32_t* key) const;

    // Adds the key (not in the table yet) with its entry number. Throws std::bad_alloc when
    // the table cannot grow.
    void insert(const uint32_t* key, int32_t entry);

    // Every key removed; the room stays.
    void clear();

  private:
    std::size_t slot_of(const uint32_t* key) const;
    void grow();

    // A slot: its entry number (empty_slot when free), then its key's words.
    static constexpr uint32_t empty_slot = 0xFFFFFFFFu;

    int32_t key_words_;
    int32_t count_ = 0;
    std::size_t mask_ = 0;
    std::vector<uint32_t> slots_;
};

// The memo of one decision on the net's roots (above).
class evaluation_memo {
  public:
    // What the memo has answered, for benchmarks and tests.
    struct counts {
        int64_t plain = 0;                  // those that bypassed it (trace or debug trace)
        int64_t association_hits = 0;       // third cells copied back
        int64_t energy_hits = 0;            // cell energies copied back
        int64_t energy_misses = 0;          // cell energies computed
        bool last_evaluation_kept = false;  // the last one took every part from the memo
    };

    // Gathers the cells of the roots, whose list shapes must not change while the memo lives.
    // With `verify`, every answered evaluation is checked (above).
    evaluation_memo(const net_roots& net, bool verify);
    ~evaluation_memo();

    evaluation_memo(const evaluation_memo&) = delete;
    evaluation_memo& operator=(const evaluation_memo&) = delete;

    // One evaluation of the net's energy: as run_main_step_with_values when values is given,
    // else as run_main_step (net/net_passes.h), with the same result and the same state left.
    float evaluate(const operant_input_energy_level_struct* values,
                   operant_input_energy_level_struct* target, bool pass_flag,
                   energy_trace_table* trace);

    // An input's energy-level table may have changed: the kept input energies no longer apply.
    void input_tables_changed() { ++generation_; }

    // The class histories may have changed: everything kept is forgotten.
    void forget();

    const counts& tally() const { return counts_; }

  private:
    float plain_evaluation(const operant_input_energy_level_struct* values,
                           operant_input_energy_level_struct* target, bool pass_flag,
                           energy_trace_table* trace);
    void classify_changed_trials();
    void fill_association_key(bool pass_flag);
    int32_t place_predictions(bool pass_flag);
    float cell_energy(int32_t cell, int32_t association);
    void check_against_plain(float result, bool pass_flag);

    net_roots net_;
    bool verify_;
    uint32_t generation_ = 0;
    counts counts_;

    // The cells in the order of the energy sums, and the outputs.
    std::vector<pipelines::operant_cell*> operants_;
    std::vector<pipelines::input_cell*> inputs_;
    std::vector<pipelines::output_cell*> outputs_;

    // The third and fourth predicted cells' states of every futureline element, cell by cell in
    // the order above; cell c's elements start at first_element_[c] and end before
    // first_element_[c + 1].
    std::vector<cell_value*> third_;
    std::vector<cell_value*> fourth_;
    std::vector<int32_t> first_element_;

    // The values that the inputs' and outputs' classes were last classified from (when
    // classified_ is set: the classify pass and the plain evaluation clear it).
    bool classified_ = false;
    std::vector<cell_value> classified_inputs_;
    std::vector<cell_value> classified_outputs_;

    // The association entries: the key built for the evaluation at hand, the table, and every
    // entry's third-cell states (third_.size() per entry).
    std::vector<uint32_t> association_key_;
    word_key_table associations_;
    int32_t association_entries_ = 0;
    std::vector<cell_value> kept_third_;

    // The energy entries: the table, and every entry's energy and fourth-cell states (the
    // entry's cell's element count, from kept_fourth_at_).
    word_key_table energies_;
    std::vector<float> kept_energy_;
    std::vector<int32_t> kept_fourth_at_;
    std::vector<cell_value> kept_fourth_;

    // This evaluation's cell energies, and the verify check's scratch.
    std::vector<float> cell_energies_;
    operant_input_energy_level_struct scratch_;
};

// A net as the annealer sees it (net/cells/input_annealer.h) whose evaluations go through a
// decision's memo: every call goes to the net, but the evaluations, which the memo answers; the
// input records, which tell the memo that the tables may change; and the classify pass, which
// makes it forget. Used by anneal_inputs on a net whose evaluations run on the global roots.
template <class Net>
class memoized_net {
  public:
    memoized_net(Net& net, bool verify) : net_(net), memo_(global_net_roots(), verify) {}

    int32_t input_count() { return net_.input_count(); }
    int32_t output_count() { return net_.output_count(); }
    int32_t operant_count() { return net_.operant_count(); }
    float input_value(int32_t i) { return net_.input_value(i); }
    float previous_output_prediction(int32_t i) { return net_.previous_output_prediction(i); }
    operant_input_energy_levels_struct* input_record(int32_t i) {
        memo_.input_tables_changed();
        return net_.input_record(i);
    }
    operant_input_energy_levels_struct* output_record(int32_t i) { return net_.output_record(i); }
    void set_input_trial_value(int32_t i, float x, bool flag) {
        net_.set_input_trial_value(i, x, flag);
    }
    void set_input_trial_value_weighted(int32_t i, float x, bool flag, float w) {
        net_.set_input_trial_value_weighted(i, x, flag, w);
    }
    void set_output_trial_value(int32_t i, float x) { net_.set_output_trial_value(i, x); }
    float total_operant_difference() { return net_.total_operant_difference(); }
    void collect_step_values(operant_input_energy_level_struct& entry) {
        net_.collect_step_values(entry);
    }
    void classify_pass() {
        memo_.forget();
        net_.classify_pass();
    }
    float run_main_step_with_values(const operant_input_energy_level_struct& values,
                                    operant_input_energy_level_struct* target, bool pass_flag,
                                    energy_trace_table* trace) {
        return memo_.evaluate(&values, target, pass_flag, trace);
    }
    float run_main_step(bool pass_flag, energy_trace_table* trace) {
        return memo_.evaluate(nullptr, nullptr, pass_flag, trace);
    }

    const evaluation_memo& memo() const { return memo_; }

  private:
    Net& net_;
    evaluation_memo memo_;
};

// A net whose evaluations run the evaluation pass on the global roots (it says so).
template <class Net>
concept net_on_global_roots = requires {
    requires Net::evaluates_global_roots;
};

}  // namespace ai
