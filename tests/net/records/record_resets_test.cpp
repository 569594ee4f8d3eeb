// The resets of the root cells: the advance at the end of every step and the clearing of the cell
// states change exactly their fields and keep every other one, cell type by cell type; the
// predicted cells fall back to their prediction; the clear is idempotent; and no reset changes a
// list's length or touches memory.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace record_resets_test {
namespace {

using namespace pipelines;
using ai::cell_value;
using records_test::bits;
using records_test::empty;

// --- every field of a root cell as named 32-bit words ---

using fields = std::map<std::string, uint32_t>;

// Builds the indexed key of a field, so at("ring", 3) gives "ring[3]"; nested calls such as
// at(at("x", 2), 1) give "x[2][1]", the form the expected changes below must spell the same way.
std::string at(const std::string& name, int i) {
    return name + "[" + std::to_string(i) + "]";
}

// Stores the float's raw bits, so two snapshots compare bit for bit: 0.0f and -0.0f differ, and
// FLT_MIN is told apart from 0.
void put(fields& f, const std::string& name, float x) {
    f[name] = bits(x);
}
// Keeps only the low 32 bits, so -1 is stored as 0xFFFFFFFF; the expected changes pass int64_t
// values through this same overload.
void put(fields& f, const std::string& name, int64_t x) {
    f[name] = static_cast<uint32_t>(x);
}
// A cell value becomes two keys, name.sum and name.weight, which value_of reads back as a pair.
void put(fields& f, const std::string& name, const cell_value& v) {
    put(f, name + ".sum", v.sum);
    put(f, name + ".weight", v.weight);
}
// Each lane of a weight vector gets its own key, name[lane].
template <int N>
void put(fields& f, const std::string& name, const ai::weights_A<N>& v) {
    for (int lane = 0; lane < N; ++lane) {
        put(f, at(name, lane), v[lane]);
    }
}
// An address is split into .low and .high words so that a 64-bit pointer fits the 32-bit map; on a
// 32-bit target .high is 0.
void put(fields& f, const std::string& name, const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    f[name + ".low"] = static_cast<uint32_t>(address);
    f[name + ".high"] = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
}

// Every cell of a list, by position (the list's length is a field too).
template <class L, class Put>
void put_list(fields& f, const std::string& name, L& list, Put&& put_element) {
    // Recording both the length and the item count makes any reset that grows, shrinks or
    // re-segments a list show up as a changed word.
    put(f, name + ".size", int64_t{list.size()});
    put(f, name + ".items", int64_t{list.count});
    for (int i = 0; i < list.size(); ++i) {
        put_element(at(name, i), *list.at(i));
    }
}

// One template serves every predicted-cell type: the requires-clauses add the association-cell and
// previous-value fields only where the type has them, so the map holds exactly the fields that
// exist.
template <class C>
void put_predicted(fields& f, const std::string& name, C& c) {
    put(f, name + ".value", c.value);
    if constexpr (requires { c.assoc_cells; }) {
        // Only the pointer list's length and owner are recorded, not its items, so a reset must
        // keep both.
        put(f, name + ".assoc_cells.size", int64_t{c.assoc_cells.size()});
        put(f, name + ".assoc_cells.owner", static_cast<const void*>(c.assoc_cells.owner));
    }
    if constexpr (requires { c.previous_value; }) {
        put(f, name + ".previous_value", c.previous_value);
        put(f, name + ".flag", int64_t{c.flag});
    }
    // second.count is recorded as well, and no expected change names it, so every reset row checks
    // that it stays.
    put(f, name + ".prediction_state", c.prediction_state.state);
    put(f, name + ".first.sum", c.first_l_prediction.influence_sum);
    put(f, name + ".first.prediction", c.first_l_prediction.prediction);
    put(f, name + ".first.count", c.first_l_prediction.contribution_count);
    put(f, name + ".second.sum", c.second_l_prediction.influence_sum);
    put(f, name + ".second.prediction", c.second_l_prediction.prediction);
    put(f, name + ".second.count", c.second_l_prediction.contribution_count);
}

template <int P>
void put_futureline_structure(fields& f, const std::string& name, futureline_structure<P>& s) {
    // The write position is recorded apart from the ring's cells, since the clear changes it while
    // cells keep their positions.
    put(f, name + ".ring.write_position", int64_t{s.ring.write_position});
    put_list(f, name + ".ring", s.ring,
             [&](const std::string& n, auto& cell) { put(f, n, cell.value); });
    put_list(f, name + ".fl", s.futurelines, [&](const std::string& n, auto& e) {
        put(f, n + ".claimed", int64_t{e.claimed});
        put_predicted(f, n + ".c1", e.first_predicted);
        put_predicted(f, n + ".c2", e.second_predicted);
        put_predicted(f, n + ".c3", e.third_predicted);
        put_predicted(f, n + ".c4", e.fourth_predicted);
        put(f, n + ".index", int64_t{e.index});
    });
}

template <int P>
void put_classifier(fields& f, const std::string& name, input_classifier<P>& c) {
    // Prototypes are read up to prototype_count, which differs between classifier sizes.
    for (int i = 0; i < c.prototype_count; ++i) {
        put(f, at(name + ".prototype", i), c.prototypes[i]);
    }
    put(f, name + ".count", int64_t{c.count});
    put(f, name + ".class_mask", c.class_mask);
    auto& s = c.echolines;
    const auto vector = [&](const std::string& n, auto& cell) { put(f, n, cell.value); };
    // The state enum is recorded through int32_t so that its word matches the int64_t put used for
    // the expected value 0.
    put(f, name + ".state", int64_t{static_cast<int32_t>(s.lines.outputcells_state)});
    put(f, name + ".ring.write_position", int64_t{s.ring.write_position});
    put_list(f, name + ".ring", s.ring, vector);
    for (int k = 0; k < 4; ++k) {
        put_list(f, at(name + ".output_line", k), s.lines.output_lines[k], vector);
        put_list(f, at(name + ".operant_line", k), s.lines.operant_lines[k],
                 [&](const std::string& n, auto& cell) {
                     put(f, n, cell.value);
                     put(f, n + ".index", int64_t{cell.index});
                     // Only for P == 3 do the operant line cells' splitter classifier lists get
                     // recorded; other classifiers contribute value and index alone.
                     if constexpr (P == 3) {
                         auto& operants = cell.splitter.operants_side.classifiers;
                         auto& inputs = cell.splitter.inputs_side.classifiers;
                         put(f, n + ".operants.size", int64_t{operants.size()});
                         put(f, n + ".inputs.size", int64_t{inputs.size()});
                         // The first operant classifier's prototype is read only when the list is
                         // non-empty, since at(0) needs an item.
                         if (operants.size() > 0) {
                             put(f, n + ".operants[0].prototype",
                                 operants.at(0)->first_bank.prototypes[0]);
                         }
                     }
                 });
    }
    put_list(f, name + ".operant_output_line", s.lines.operant_output_line, vector);
}

// Each energy level is recorded with its key, level and every value by position, so a reset that
// drops or resizes a level's values is caught.
void put_table(fields& f, const std::string& name, ai::operant_input_energy_levels_struct& t) {
    put(f, name + ".values_per_level", int64_t{t.values_per_level});
    put(f, name + ".lowest_level", t.lowest_level);
    put(f, name + ".best_key", t.best_key);
    put(f, name + ".current_level", t.current_level);
    put_list(f, name + ".levels", t.levels, [&](const std::string& n, auto& l) {
        put(f, n + ".key", l.key);
        put(f, n + ".level", l.level);
        put(f, n + ".values.size", int64_t{l.values.size()});
        for (int i = 0; i < l.values.size(); ++i) {
            put(f, at(n + ".values", i), l.values.at(i)->value);
        }
    });
}

// The names given here ("echo", "classifier", "energy" and the rest) are the ones the expected
// changes in the table use; a change under any other name fails check_row's existence check.
fields snapshot(input_cell& c) {
    fields f;
    put(f, "trial_input", c.trial_input());
    put(f, "input", c.input());
    put(f, "previous_input", c.previous_input());
    put_classifier(f, "classifier", c.input_classifier());
    put(f, "trial_value", c.trial_value());
    put_table(f, "energy", c.energy_levels());
    put(f, "input_difference", c.input_difference());
    put(f, "previous_input_difference", c.previous_input_difference());
    put_futureline_structure(f, "echo", c.echoline_container);
    put(f, "index", int64_t{c.index});
    return f;
}

fields snapshot(output_cell& c) {
    fields f;
    // The output cell's own predicted cell goes under "own", so its fields appear as own.value,
    // own.first.sum and so on.
    put_predicted(f, "own", c.value_cell);
    put(f, "prediction", c.prediction());
    put(f, "previous_prediction", c.previous_prediction());
    put(f, "pending_prediction", c.pending_prediction());
    put(f, "prediction.flag", int64_t{c.prediction_cell.flag});
    put_classifier(f, "classifier", c.input_classifier);
    put(f, "index", int64_t{c.index});
    put(f, "alternative_value", c.alternative_value);
    put_table(f, "energy", c.energy_levels);
    return f;
}

// The operant cell has no classifier or energy table; its fields are five values, the echoline
// structure and the index.
fields snapshot(operant_cell& c) {
    fields f;
    put(f, "value", c.value());
    put(f, "reference", c.reference());
    put(f, "previous_reference", c.previous_reference());
    put(f, "difference", c.difference());
    put(f, "previous_difference", c.previous_difference());
    put_futureline_structure(f, "echo", c.echoline_container);
    put(f, "index", int64_t{c.index});
    return f;
}

// --- filling every field with distinct values ---

struct sequence {
    // Every call advances k, so no two filled values are equal and a field taking another's value
    // is visible.
    float k = 0.0f;
    // The first call gives {0.5, 1.125}, the second {1.0, 1.25}; every weight is at least 1.125,
    // above FLT_MIN, so a filled value always counts as holding one.
    cell_value value() {
        k += 1.0f;
        return {k * 0.5f, 1.0f + k * 0.125f};
    }
    // number() gives 0.75, 1.5, 2.25, … from the same counter as value().
    float number() {
        k += 1.0f;
        return k * 0.75f;
    }
};

// Predicted cells alternate between holding a value and holding none, so that the advance takes
// both of its branches.
template <class C>
void fill_predicted(sequence& g, C& c, bool with_value) {
    // An empty value is {0, FLT_MIN}, the same as records_test::empty, so the advance falls back
    // to the prediction state for these cells.
    c.value = with_value ? g.value() : cell_value{0.0f, FLT_MIN};
    c.prediction_state.state = g.value();
    c.first_l_prediction = {{}, g.number(), g.value(), g.number()};
    c.second_l_prediction = {{}, g.number(), g.value(), g.number()};
}

template <int N>
void fill_vector(sequence& g, ai::weights_A<N>& v) {
    for (int lane = 0; lane < N; ++lane) {
        v[lane] = g.number();
    }
}
void fill_payload(sequence& g, cell_value& v) {
    v = g.value();
}
template <int N>
void fill_payload(sequence& g, ai::weights_A<N>& v) {
    fill_vector(g, v);
}

// Only the address of this splitter is stored; it is never read through.
assoc_splitter pointed_at;

template <int P, class Owner>
void fill_futureline_structure(sequence& g, futureline_structure<P>& s, Owner* owner) {
    // A write position of 5 differs from the -1 the clear writes, so the clear's change is
    // visible.
    s.ring.write_position = 5;
    linked_list::for_each_element(s.ring, [&](auto& cell) { fill_payload(g, cell.value); });
    // k's parity alternates the filled cells: element 0 gets values in c1 and c3 and empty c2 and
    // c4, element 1 the opposite, and so on.
    int k = 0;
    linked_list::for_each_element(s.futurelines, [&](auto& e) {
        e.claimed = 1;
        fill_predicted(g, e.first_predicted, k % 2 == 0);
        fill_predicted(g, e.second_predicted, k % 2 == 1);
        fill_predicted(g, e.third_predicted, k % 2 == 0);
        fill_predicted(g, e.fourth_predicted, k % 2 == 1);
        ++k;
    });
    // One association-cell pointer in the first element's fourth cell.
    auto& pointers = s.futurelines.at(0)->fourth_predicted.assoc_cells;
    // One pointer item with an owner makes the snapshot record a size of 1 and a non-null owner,
    // which no reset may change.
    pointers.emplace_back()->cell = &pointed_at;
    pointers.set_owner(owner);
}

template <int P>
void fill_classifier(sequence& g, input_classifier<P>& c) {
    for (auto& prototype : c.prototypes.data) {
        prototype = g.value();
    }
    c.count = 3;
    fill_vector(g, c.class_mask);
    auto& s = c.echolines;
    // A non-zero state, so that the advance's reset of classifier.state to 0 shows as a change.
    s.lines.outputcells_state = static_cast<ai::outputcells_state_t>(2);
    // Write position 7 rather than -1, so the clear's change to -1 is visible.
    s.ring.write_position = 7;
    const auto fill = [&](auto& cell) { fill_vector(g, cell.value); };
    linked_list::for_each_element(s.ring, fill);
    for (auto& line : s.lines.output_lines.data) {
        linked_list::for_each_element(line, fill);
    }
    linked_list::for_each_element(s.lines.operant_output_line, fill);
    for (auto& line : s.lines.operant_lines.data) {
        linked_list::for_each_element(line, fill);
    }
    // For P == 3 one operant line cell gets one operant classifier with a prototype and one input
    // classifier, so the snapshot records sizes of 1 and a prototype that a reset must keep.
    if constexpr (P == 3) {
        auto& cell = *s.lines.operant_lines[1].at(2);
        cell.splitter.operants_side.classifiers.emplace_back()->first_bank.prototypes[0] =
            g.value();
        cell.splitter.inputs_side.classifiers.emplace_back();
    }
}

void fill_table(sequence& g, ai::operant_input_energy_levels_struct& t) {
    t.values_per_level = 2;
    t.lowest_level = g.number();
    t.best_key = g.number();
    t.current_level = g.number();
    // Two levels of two values each, matching values_per_level 2; the snapshot records all four
    // values.
    t.levels.grow_to(2);
    linked_list::for_each_element(t.levels, [&](auto& l) {
        l.key = g.number();
        l.level = g.number();
        l.set_value_count(2);
        l.values.at(0)->value = g.number();
        l.values.at(1)->value = g.number();
    });
}

// The fill order only fixes which counter value each field gets; every field still gets a distinct
// one.
void fill(sequence& g, input_cell& c) {
    c.trial_input() = g.value();
    c.input() = g.value();
    c.previous_input() = g.value();
    fill_classifier(g, c.input_classifier());
    c.trial_value() = g.value();
    fill_table(g, c.energy_levels());
    c.input_difference() = g.value();
    c.previous_input_difference() = g.value();
    fill_futureline_structure(g, c.echoline_container, &c);
}

void fill(sequence& g, output_cell& c) {
    // The own cell is filled empty, so its advance takes own.prediction_state as its value.
    fill_predicted(g, c.value_cell, false);
    c.previous_value() = g.value();
    c.value_cell.flag = 1;
    c.prediction() = {0.0f, FLT_MIN};  // no prediction: the advance takes the fallback value
    c.previous_prediction() = g.value();
    c.pending_prediction() = g.value();
    // Both flags are set to 1, so the advance's writes of 0 are visible.
    c.prediction_cell.flag = 1;
    fill_classifier(g, c.input_classifier);
    c.alternative_value = g.value();
    fill_table(g, c.energy_levels);
}

void fill(sequence& g, operant_cell& c) {
    c.value() = g.value();
    c.reference() = g.value();
    c.previous_reference() = g.value();
    c.difference() = g.value();
    c.previous_difference() = g.value();
    fill_futureline_structure(g, c.echoline_container, &c);
}

// --- what each reset changes, from the fields before it ---

cell_value value_of(const fields& f, const std::string& name) {
    return {std::bit_cast<float>(f.at(name + ".sum")),
            std::bit_cast<float>(f.at(name + ".weight"))};
}

// The predicted-cell advance of the cell named `name`.
void predicted_cell_advance(const fields& before, fields& changes, const std::string& name) {
    // For element 0, c2 was filled empty, so its expected value is its own prediction_state; c1
    // keeps its filled value.
    const cell_value value = value_of(before, name + ".value");
    put(changes, name + ".value",
        value.has_value() ? value : value_of(before, name + ".prediction_state"));
    // second.count is left out of the changes, so the advance must keep it.
    put(changes, name + ".prediction_state", empty);
    put(changes, name + ".first.sum", 0.0f);
    put(changes, name + ".first.prediction", empty);
    put(changes, name + ".first.count", 0.0f);
    put(changes, name + ".second.sum", 0.0f);
    put(changes, name + ".second.prediction", empty);
}

void futureline_list_advance(const fields& before, fields& changes, const std::string& name) {
    // The structure was built with four futureline elements, and each loses its claim and advances
    // all four predicted cells.
    for (int e = 0; e < 4; ++e) {
        const std::string element = at(name + ".fl", e);
        put(changes, element + ".claimed", int64_t{0});
        for (const char* c : {".c1", ".c2", ".c3", ".c4"}) {
            predicted_cell_advance(before, changes, element + c);
        }
    }
}

// The 33 ring cells and four elements match the sizes a built structure has; if these sizes
// differed, check_row would report the extra names as missing fields.
void futureline_list_clear(fields& changes, const std::string& name) {
    put(changes, name + ".ring.write_position", int64_t{-1});
    for (int i = 0; i < 33; ++i) {
        put(changes, at(name + ".ring", i), empty);
    }
    // The clear resets only each predicted cell's value; their prediction states and first and
    // second predictions must stay as filled.
    for (int e = 0; e < 4; ++e) {
        for (const char* c : {".c1", ".c2", ".c3", ".c4"}) {
            put(changes, at(name + ".fl", e) + c + ".value", empty);
        }
    }
}

// Writes 0.0f bits for lanes 0 to lanes-1 of a weight vector; the word for 0.0f is 0.
void zero_lanes(fields& changes, const std::string& name, int lanes) {
    for (int lane = 0; lane < lanes; ++lane) {
        put(changes, at(name, lane), 0.0f);
    }
}

// Zeroes every cell vector in the ring, the 4 by 4 output and operant lines and the operant output
// line; cell indices, the state and the splitter lists are left out, so the clear must keep them.
void echoline_clear(fields& changes, const std::string& name, int lanes) {
    put(changes, name + ".ring.write_position", int64_t{-1});
    for (int i = 0; i < 33; ++i) {
        zero_lanes(changes, at(name + ".ring", i), lanes);
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i) {
            zero_lanes(changes, at(at(name + ".output_line", k), i), lanes);
            zero_lanes(changes, at(at(name + ".operant_line", k), i), lanes);
        }
    }
    for (int i = 0; i < 4; ++i) {
        zero_lanes(changes, at(name + ".operant_output_line", i), lanes);
    }
}

// Moves a value into its previous value and re-arms it.
void value_advance(const fields& before, fields& changes, const std::string& value,
                   const std::string& previous) {
    // The previous value takes the value from before the reset, not after.
    put(changes, previous, value_of(before, value));
    put(changes, value, empty);
}

// --- the table ---

enum class reset { advance, clear };

template <class Cell>
void apply(Cell& c, reset r) {
    if (r == reset::advance) {
        c.advance();
    } else {
        c.clear_states();
    }
}

// The expected function writes only the fields the reset changes; every field not named must keep
// its value from before.
struct reset_row {
    const char* cell;
    reset operation;
    std::function<void(const fields& before, fields& changes)> expected;
};

// Builds one cell of the row's type in a root list, fills it, applies the reset, and compares
// every field with the value before or with the expected change.
template <class Root>
void check_row(const reset_row& row) {
    // Taken before the root exists, so the final check covers the root's own items and every
    // nested list.
    const int64_t blocks_before = live_block_count();
    {
        Root root;
        // The filled cell is the one at position 1, so its index is 1 rather than 0.
        linked_list::resize_indexed(root, 2);
        auto& cell = *root.at(1);
        sequence g;
        fill(g, cell);
        const fields before = snapshot(cell);
        fields changes;
        row.expected(before, changes);
        // The comparison below walks the fields of the snapshot after the reset, so a change under
        // a misspelt name would otherwise be silently ignored.
        for (const auto& [name, word] : changes) {
            EXPECT_TRUE(before.count(name) == 1) << row.cell << ": no field " << name;
        }
        // Counted after filling, since fill allocates list items; the reset alone must neither
        // take nor give back blocks.
        const int64_t blocks_filled = live_block_count();
        apply(cell, row.operation);
        EXPECT_EQ(live_block_count(), blocks_filled) << row.cell << ": a reset took or gave memory";

        const fields after = snapshot(cell);
        // Equal sizes show the reset neither added nor removed any field, such as list elements or
        // pointer items.
        EXPECT_EQ(after.size(), before.size()) << row.cell;
        for (const auto& [name, word] : after) {
            const auto change = changes.find(name);
            // A field named in the changes must hold the expected word; every other field must
            // hold its word from before.
            const uint32_t expected = change != changes.end() ? change->second : before.at(name);
            EXPECT_EQ(word, expected)
                << row.cell << (row.operation == reset::advance ? " advance" : " clear") << ": "
                << name;
        }
        // Running the clear a second time must give the same snapshot, so clearing a cleared cell
        // changes nothing.
        if (row.operation == reset::clear) {
            apply(cell, row.operation);
            EXPECT_TRUE(snapshot(cell) == after) << row.cell << ": clearing twice differs";
        }
        // Releases the cells and their nested lists inside the scope, so the check after it can
        // require the count from before.
        linked_list::clear_counted(root);
    }
    EXPECT_EQ(live_block_count(), blocks_before) << row.cell;
}

TEST(RecordResets, AdvanceAndClearChangeExactlyTheirFieldsOfEveryRootCell) {
    const std::vector<reset_row> input_rows = {
        {"input cell", reset::advance,
         [](const fields& before, fields& changes) {
             put(changes, "trial_input", empty);
             value_advance(before, changes, "input", "previous_input");
             // The advance resets the classifier's state word to 0 while the classifier's lines
             // keep their vectors.
             put(changes, "classifier.state", int64_t{0});
             value_advance(before, changes, "input_difference", "previous_input_difference");
             futureline_list_advance(before, changes, "echo");
         }},
        {"input cell", reset::clear,
         [](const fields&, fields& changes) {
             futureline_list_clear(changes, "echo");
             // The input cell's classifier vectors have 8 lanes; the output cell's below have 4.
             echoline_clear(changes, "classifier", 8);
         }},
    };
    const std::vector<reset_row> output_rows = {
        {"output cell", reset::advance,
         [](const fields& before, fields& changes) {
             predicted_cell_advance(before, changes, "own");
             // The previous value is read from changes, not before: it takes the value after the
             // fallback, which for this filled-empty own cell is its former prediction state.
             put(changes, "own.previous_value", value_of(changes, "own.value"));
             put(changes, "own.value", empty);
             put(changes, "own.flag", int64_t{0});
             // The prediction is empty, so it falls back to the fallback value.
             put(changes, "previous_prediction", value_of(before, "pending_prediction"));
             put(changes, "pending_prediction", empty);
             put(changes, "prediction.flag", int64_t{0});
             put(changes, "classifier.state", int64_t{0});
         }},
        {"output cell", reset::clear,
         [](const fields&, fields& changes) { echoline_clear(changes, "classifier", 4); }},
    };
    const std::vector<reset_row> operant_rows = {
        {"operant cell", reset::advance,
         [](const fields& before, fields& changes) {
             // The operant value is emptied without being moved into any previous value.
             put(changes, "value", empty);
             value_advance(before, changes, "reference", "previous_reference");
             value_advance(before, changes, "difference", "previous_difference");
             futureline_list_advance(before, changes, "echo");
         }},
        {"operant cell", reset::clear,
         [](const fields&, fields& changes) { futureline_list_clear(changes, "echo"); }},
    };
    // Each cell type is checked inside a root list of its own type, since cells are taken into use
    // through resize_indexed.
    for (const reset_row& row : input_rows) {
        check_row<inputs_root>(row);
    }
    for (const reset_row& row : output_rows) {
        check_row<outputs_root>(row);
    }
    for (const reset_row& row : operant_rows) {
        check_row<operants_root>(row);
    }
}

// The predicted-cell advance: a value with weight above FLT_MIN stays, any other value gives way
// to the prediction state; the prediction state ends empty.
TEST(RecordResets, PredictedCellAdvanceKeepsItsValueOrTakesItsPrediction) {
    struct row {
        const char* name;
        cell_value value;
        cell_value prediction;
        cell_value after;
    };
    const std::vector<row> rows = {
        {"value kept", {0.4f, 2.0f}, {1.0f, 3.0f}, {0.4f, 2.0f}},
        {"empty value takes the prediction", {0.0f, FLT_MIN}, {1.0f, 3.0f}, {1.0f, 3.0f}},
        {"both empty", {0.0f, FLT_MIN}, {0.0f, FLT_MIN}, {0.0f, FLT_MIN}},
        {"weight exactly FLT_MIN counts as none", {5.0f, FLT_MIN}, {1.0f, 3.0f}, {1.0f, 3.0f}},
        {"weight below FLT_MIN counts as none", {5.0f, 0.0f}, {1.0f, 3.0f}, {1.0f, 3.0f}},
    };
    for (const row& r : rows) {
        predicted_cell<13, 12> c;
        c.init();
        c.value = r.value;
        c.prediction_state.state = r.prediction;
        // Set before the advance so that the check below shows the advance keeps second.count.
        c.second_l_prediction.contribution_count = 6.0f;
        c.advance();
        EXPECT_EQ(bits(c.value.sum), bits(r.after.sum)) << r.name;
        EXPECT_EQ(bits(c.value.weight), bits(r.after.weight)) << r.name;
        // Whatever the case, the prediction state ends with weight FLT_MIN, the empty value's
        // weight.
        EXPECT_EQ(bits(c.prediction_state.state.weight), bits(FLT_MIN)) << r.name;
        EXPECT_EQ(c.second_l_prediction.contribution_count, 6.0f) << r.name;
    }
}

TEST(RecordResets, RingClearOfARingWithoutCellsSetsTheWritePosition) {
    // A ring whose head is null has no cells, so the reset can only set the write position.
    value_ring<1> ring;
    ring.write_position = 12;
    ring.reset();
    EXPECT_EQ(ring.write_position, -1);
    EXPECT_EQ(ring.head, nullptr);
}

TEST(RecordResets, AdvanceTwiceLeavesEveryPreviousValueEmpty) {
    operants_root root;
    linked_list::resize_indexed(root, 1);
    auto& cell = *root.at(0);
    cell.reference() = {1.0f, 1.0f};
    cell.difference() = {2.0f, 1.0f};
    // The first advance moves reference {1, 1} into previous_reference and empties reference.
    cell.advance();
    EXPECT_EQ(cell.previous_reference().sum, 1.0f);
    // The second advance moves the emptied reference forward, so previous_reference ends with
    // weight FLT_MIN, and previous_difference likewise.
    cell.advance();
    EXPECT_EQ(bits(cell.previous_reference().weight), bits(FLT_MIN));
    EXPECT_EQ(bits(cell.previous_difference().weight), bits(FLT_MIN));
    linked_list::clear_counted(root);
}

}  // namespace
}  // namespace record_resets_test
