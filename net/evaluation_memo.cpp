// The evaluation memo of one decision and its key tables.
#include "net/evaluation_memo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "math/debug_trace.h"
#include "net/cells/cell_settings.h"
#include "net/cells/classify_steps.h"
#include "net/net_passes.h"
#include "net/records/record_walks.h"

namespace ai {

// The cell energies read neither the values entry nor the pass flag, so neither is in an energy
// key; the energy of another input energy mode would read them.
static_assert(input_energy_mode == 2, "the memo's energy keys are those of input energy mode 2");

evaluation_memo_mode evaluation_memo_setting = evaluation_memo_mode::on;

namespace {

// The starting room of the tables: enough for a decision of the controller's net after some
// learning without growing.
constexpr std::size_t initial_slots = 1024;

// The energy key: association entry, cell, table generation, course start (sum, weight),
// target (sum, weight).
constexpr int32_t energy_key_words = 7;

uint32_t bits_of(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <class T>
void append_bits(std::vector<uint32_t>& key, const T& value) {
    static_assert(sizeof(T) % sizeof(uint32_t) == 0);
    const std::size_t at = key.size();
    key.resize(at + sizeof(T) / sizeof(uint32_t));
    std::memcpy(&key[at], &value, sizeof(T));
}

// The state of every futureline element's predicted cell of the given member, cell by cell.
template <class Root, class Cell>
void gather_elements(Root& cells, std::vector<Cell*>& cell_list, std::vector<cell_value*>& third,
                     std::vector<cell_value*>& fourth, std::vector<int32_t>& first_element) {
    linked_list::for_each_element(cells, [&](Cell& cell) {
        cell_list.push_back(&cell);
        first_element.push_back(static_cast<int32_t>(third.size()));
        linked_list::for_each_element(cell.echoline_container.futurelines, [&](auto& element) {
            third.push_back(&element.third_predicted.prediction_state.state);
            fourth.push_back(&element.fourth_predicted.prediction_state.state);
        });
    });
}

bool same_bits(const cell_value& a, const cell_value& b) {
    return std::memcmp(&a, &b, sizeof(cell_value)) == 0;
}

[[noreturn]] void report_difference(const std::string& what) {
    throw std::logic_error("evaluation memo: " + what + " differs from the plain evaluation");
}

}  // namespace

// --- word_key_table ---

word_key_table::word_key_table(int32_t key_words) : key_words_(key_words) {}

std::size_t word_key_table::slot_of(const uint32_t* key) const {
    // Two words at a time: each step is a one-to-one map of the running value for a given pair,
    // so keys that differ in one pair never meet before the last mix.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    int32_t i = 0;
    for (; i + 1 < key_words_; i += 2) {
        uint64_t pair;
        std::memcpy(&pair, key + i, sizeof pair);
        h = (h ^ pair) * 0xFF51AFD7ED558CCDull;
    }
    if (i < key_words_) {
        h = (h ^ key[i]) * 0xFF51AFD7ED558CCDull;
    }
    // The last mix spreads every word over the low bits that pick the slot.
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & mask_;
}

int32_t word_key_table::find(const uint32_t* key) const {
    if (count_ == 0) {
        return -1;
    }
    const auto stride = static_cast<std::size_t>(key_words_) + 1;
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask_) {
        const uint32_t* stored = &slots_[slot * stride];
        if (stored[0] == empty_slot) {
            return -1;
        }
        if (std::equal(key, key + key_words_, stored + 1)) {
            return static_cast<int32_t>(stored[0]);
        }
    }
}

void word_key_table::insert(const uint32_t* key, int32_t entry) {
    if (static_cast<std::size_t>(count_ + 1) * 2 > mask_ + 1 || slots_.empty()) {
        grow();
    }
    const auto stride = static_cast<std::size_t>(key_words_) + 1;
    std::size_t slot = slot_of(key);
    while (slots_[slot * stride] != empty_slot) {
        slot = (slot + 1) & mask_;
    }
    slots_[slot * stride] = static_cast<uint32_t>(entry);
    std::copy(key, key + key_words_, &slots_[slot * stride + 1]);
    ++count_;
}

void word_key_table::clear() {
    const auto stride = static_cast<std::size_t>(key_words_) + 1;
    for (std::size_t slot = 0; slot * stride < slots_.size(); ++slot) {
        slots_[slot * stride] = empty_slot;
    }
    count_ = 0;
}

void word_key_table::grow() {
    const std::size_t slot_count = slots_.empty() ? initial_slots : (mask_ + 1) * 2;
    const auto stride = static_cast<std::size_t>(key_words_) + 1;
    std::vector<uint32_t> old_slots(slot_count * stride, 0);
    for (std::size_t slot = 0; slot < slot_count; ++slot) {
        old_slots[slot * stride] = empty_slot;
    }
    old_slots.swap(slots_);
    mask_ = slot_count - 1;
    count_ = 0;
    for (std::size_t at = 0; at < old_slots.size(); at += stride) {
        if (old_slots[at] != empty_slot) {
            insert(&old_slots[at + 1], static_cast<int32_t>(old_slots[at]));
        }
    }
}

// --- evaluation_memo ---

evaluation_memo::evaluation_memo(const net_roots& net, bool verify)
    : net_(net), verify_(verify), associations_(0), energies_(energy_key_words) {
    gather_elements(*net.operants, operants_, third_, fourth_, first_element_);
    gather_elements(*net.inputs, inputs_, third_, fourth_, first_element_);
    first_element_.push_back(static_cast<int32_t>(third_.size()));
    linked_list::for_each_element(
        *net.outputs, [this](pipelines::output_cell& cell) { outputs_.push_back(&cell); });

    fill_association_key(false);
    associations_ = word_key_table(static_cast<int32_t>(association_key_.size()));
    cell_energies_.resize(operants_.size() + inputs_.size());
    classified_inputs_.resize(inputs_.size());
    classified_outputs_.resize(outputs_.size());
}

evaluation_memo::~evaluation_memo() {
    scratch_.release();
}

void evaluation_memo::forget() {
    classified_ = false;
    associations_.clear();
    energies_.clear();
    association_entries_ = 0;
    kept_third_.clear();
    kept_energy_.clear();
    kept_fourth_at_.clear();
    kept_fourth_.clear();
}

float evaluation_memo::plain_evaluation(const operant_input_energy_level_struct* values,
                                        operant_input_energy_level_struct* target, bool pass_flag,
                                        energy_trace_table* trace) {
    if (values != nullptr) {
        return run_main_step_with_values(net_, *values, target, pass_flag, trace);
    }
    return run_main_step(net_, pass_flag, trace);
}

// The classifications of the evaluation (classify_evaluation_trials), of only those inputs and
// outputs whose classified value changed since the memo's last classification: the others'
// classes and first cells are still those that value gives.
void evaluation_memo::classify_changed_trials() {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        pipelines::input_cell& cell = *inputs_[i];
        const cell_value& x = classify_trial_values ? cell.trial_value() : cell.input();
        if (!classified_ || !same_bits(classified_inputs_[i], x)) {
            classify_trial_input(cell);
            classified_inputs_[i] = x;
        }
    }
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        pipelines::output_cell& cell = *outputs_[i];
        const cell_value x = classify_trial_values ? cell.alternative_value : cell.current_value();
        if (!classified_ || !same_bits(classified_outputs_[i], x)) {
            classify_output_trial(cell);
            classified_outputs_[i] = x;
        }
    }
    classified_ = true;
}

// The association key of the classes at hand: the pass flag, then every input's class vector
// and every output's class mask, as raw bits. Its length never changes, so refilling it
// allocates nothing.
void evaluation_memo::fill_association_key(bool pass_flag) {
    association_key_.clear();
    association_key_.push_back(pass_flag ? 1u : 0u);
    for (pipelines::input_cell* cell : inputs_) {
        append_bits(association_key_, cell->input_classifier().class_mask);
    }
    for (pipelines::output_cell* cell : outputs_) {
        append_bits(association_key_, cell->input_classifier.class_mask);
    }
}

// The third cells for the classes at hand, kept or predicted; returns the association entry.
int32_t evaluation_memo::place_predictions(bool pass_flag) {
    fill_association_key(pass_flag);
    const uint32_t* key = association_key_.data();

    const std::size_t n = third_.size();
    const int32_t kept = associations_.find(key);
    if (kept >= 0) {
        const cell_value* states = &kept_third_[static_cast<std::size_t>(kept) * n];
        for (std::size_t i = 0; i < n; ++i) {
            *third_[i] = states[i];
        }
        ++counts_.association_hits;
        return kept;
    }
    restart_evaluation_predictions(net_);
    predict_evaluation(net_, pass_flag);
    const int32_t entry = association_entries_;
    for (std::size_t i = 0; i < n; ++i) {
        kept_third_.push_back(*third_[i]);
    }
    associations_.insert(key, entry);
    ++association_entries_;
    return entry;
}

// The energy of cell c (operants first, then inputs) over the association entry's third cells,
// kept or computed, with its fourth cells left as the plain energy leaves them.
float evaluation_memo::cell_energy(int32_t c, int32_t association) {
    const auto operant_count = static_cast<int32_t>(operants_.size());
    const bool is_input = c >= operant_count;
    const cell_value* start;
    cell_value target_value(0.0f, 0.0f);
    if (is_input) {
        pipelines::input_cell& cell = *inputs_[static_cast<std::size_t>(c - operant_count)];
        start = &input_course_start(cell);
    } else {
        pipelines::operant_cell& cell = *operants_[static_cast<std::size_t>(c)];
        start = &cell.reference();
        target_value = cell.value();
    }
    const uint32_t key[energy_key_words] = {static_cast<uint32_t>(association),
                                            static_cast<uint32_t>(c),
                                            is_input ? generation_ : 0u,
                                            bits_of(start->sum),
                                            bits_of(start->weight),
                                            bits_of(target_value.sum),
                                            bits_of(target_value.weight)};

    const auto first = static_cast<std::size_t>(first_element_[static_cast<std::size_t>(c)]);
    const auto end = static_cast<std::size_t>(first_element_[static_cast<std::size_t>(c) + 1]);
    const int32_t kept = energies_.find(key);
    if (kept >= 0) {
        const cell_value* states = &kept_fourth_[static_cast<std::size_t>(
            kept_fourth_at_[static_cast<std::size_t>(kept)])];
        for (std::size_t i = first; i < end; ++i) {
            *fourth_[i] = states[i - first];
        }
        ++counts_.energy_hits;
        return kept_energy_[static_cast<std::size_t>(kept)];
    }

    const float energy =
        is_input ? input_cell_energy(*inputs_[static_cast<std::size_t>(c - operant_count)], nullptr)
                 : operant_cell_energy(*operants_[static_cast<std::size_t>(c)], nullptr);
    const auto entry = static_cast<int32_t>(kept_energy_.size());
    kept_fourth_at_.push_back(static_cast<int32_t>(kept_fourth_.size()));
    for (std::size_t i = first; i < end; ++i) {
        kept_fourth_.push_back(*fourth_[i]);
    }
    kept_energy_.push_back(energy);
    energies_.insert(key, entry);
    ++counts_.energy_misses;
    return energy;
}

float evaluation_memo::evaluate(const operant_input_energy_level_struct* values,
                                operant_input_energy_level_struct* target, bool pass_flag,
                                energy_trace_table* trace) {
    if (trace != nullptr || debug_trace_enabled) {
        ++counts_.plain;
        counts_.last_evaluation_kept = false;
        classified_ = false;
        return plain_evaluation(values, target, pass_flag, trace);
    }

    const int64_t association_hits = counts_.association_hits;
    const int64_t energy_hits = counts_.energy_hits;
    const int64_t energy_misses = counts_.energy_misses;
    classify_changed_trials();
    const int32_t association = place_predictions(pass_flag);

    // The sums of the evaluation: the operants' from 0.0 in list order, then the inputs'.
    const auto operant_count = static_cast<int32_t>(operants_.size());
    const auto cell_count = static_cast<int32_t>(cell_energies_.size());
    float operants_energy = 0.0f;
    float inputs_energy = 0.0f;
    for (int32_t c = 0; c < cell_count; ++c) {
        const float energy = cell_energy(c, association);
        cell_energies_[static_cast<std::size_t>(c)] = energy;
        if (target != nullptr) {
            target->values.emplace_back()->value = energy;
        }
        if (c < operant_count) {
            operants_energy = operants_energy + energy;
        } else {
            inputs_energy = inputs_energy + energy;
        }
    }
    const float result = inputs_energy + operants_energy;

    const bool answered =
        counts_.association_hits != association_hits || counts_.energy_hits != energy_hits;
    counts_.last_evaluation_kept =
        counts_.association_hits != association_hits && counts_.energy_misses == energy_misses;
    if (verify_ && answered) {
        check_against_plain(result, pass_flag);
    }
    return result;
}

// Runs the plain evaluation over what the memo left and compares (the verify check).
void evaluation_memo::check_against_plain(float result, bool pass_flag) {
    std::vector<cell_value> third(third_.size());
    std::vector<cell_value> fourth(fourth_.size());
    for (std::size_t i = 0; i < third_.size(); ++i) {
        third[i] = *third_[i];
        fourth[i] = *fourth_[i];
    }
    scratch_.free_values();
    const operant_input_energy_level_struct no_values;
    const float plain = run_main_step_with_values(net_, no_values, &scratch_, pass_flag, nullptr);
    for (std::size_t i = 0; i < third_.size(); ++i) {
        if (!same_bits(third[i], *third_[i])) {
            report_difference("third predicted cell " + std::to_string(i));
        }
        if (!same_bits(fourth[i], *fourth_[i])) {
            report_difference("fourth predicted cell " + std::to_string(i));
        }
    }
    if (scratch_.values.size() != static_cast<int32_t>(cell_energies_.size())) {
        report_difference("the number of cell energies");
    }
    for (int32_t c = 0; c < scratch_.values.size(); ++c) {
        if (bits_of(scratch_.values.at_uncached(c)->value) !=
            bits_of(cell_energies_[static_cast<std::size_t>(c)])) {
            report_difference("the energy of cell " + std::to_string(c));
        }
    }
    if (bits_of(plain) != bits_of(result)) {
        report_difference("the energy sum");
    }
}

}  // namespace ai
