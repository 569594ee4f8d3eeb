// The association passes of the annealer: the variant that the step mode and the flag select,
// the splitters each variant reaches, the input vector it pairs, that a pass only predicts, and
// that the classifiers of one splitter, predicting side by side, leave in every target exactly
// the accumulations of the one-classifier loop in list order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "association_fixture.h"
#include "math/cell_value.h"
#include "net/cells/association_passes.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace association_passes_test {
namespace {

using namespace association_test;

// One output cell and three input cells, every element of every class-vector line and operant
// line active, but for these inactive ones:
// - class-vector lines: output line 1 element 2; input 1's line 3 element 3;
// - operant lines: element 2 of every input's operant line; element 0 of input 2's.
void build_activity(association_fixture& f) {
    for (int o = 0; o < 4; ++o) {
        set_vector(f.output_operant_element(0, o), {0.5f, 1.0f});
        for (int l = 0; l < 4; ++l) {
            set_vector(f.output_element(0, l, o), {1.0f, 0.5f, 0.25f, 0.125f});
        }
    }
    for (int b = 0; b < 3; ++b) {
        for (int c = 0; c < 4; ++c) {
            set_vector(f.input_operant_element(b, c), {0.0f, 0.0f, 0.0f, 2.0f});
            for (int l = 0; l < 4; ++l) {
                set_vector(f.input_element(b, l, c), {0.0f, 1.0f});
            }
        }
        set_vector(f.input_operant_element(b, 2), {});
    }
    set_vector(f.output_element(0, 1, 2), {});
    set_vector(f.input_element(1, 3, 3), {});
    set_vector(f.input_operant_element(2, 0), {});
}

bool class_vector_active_output(int l, int o) {
    return !(l == 1 && o == 2);
}
bool class_vector_active_input(int b, int l, int c) {
    return !(b == 1 && l == 3 && c == 3);
}
bool operant_active_input(int b, int c) {
    return c != 2 && !(b == 2 && c == 0);
}

// The splitters that each variant reaches in this fixture, from the table of the variants:
// the output positions, the input positions and the element that supplies x.
bool reached_by(int variant, const splitter_index& s) {
    if (s.a != 0 || s.b > 2) {
        return false;
    }
    switch (variant) {
        case 1:  // class-vector line l; o = 0..3, c = o..3; x = element c
            return s.c >= s.o && class_vector_active_output(s.l, s.o) &&
                   class_vector_active_input(s.b, s.l, s.c);
        case 2:  // operant lines; o = 1..3, c = o..3; x = element 0
            return s.o >= 1 && s.c >= s.o && operant_active_input(s.b, 0);
        case 3:  // operant lines; o = 1..3, c = o..3; x = element c
            return s.o >= 1 && s.c >= s.o && operant_active_input(s.b, s.c);
        case 4:  // operant lines; o = 0, c = 0..3; x = element 0
            return s.o == 0 && operant_active_input(s.b, 0);
        case 5:  // operant lines; o = 0, c = 0..3; x = element c
            return s.o == 0 && operant_active_input(s.b, s.c);
        default:
            return false;
    }
}

TEST(AssociationPassSelector, StepModeAndFlagPickTheVariantAndItsPredictedCell) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    struct row {
        int32_t mode;
        bool flag;
        int variant;  // 0: nothing changes
        probe_effect effect;
    };
    const std::vector<row> rows = {
        {2, false, 1, probe_effect::first_predicted},
        {2, true, 1, probe_effect::first_predicted},
        {0, true, 2, probe_effect::second_predicted},
        {0, false, 3, probe_effect::second_predicted},
        {3, true, 4, probe_effect::third_predicted},
        {3, false, 5, probe_effect::third_predicted},
        {1, false, 0, probe_effect::none},  // variant 3, which reads no line in this mode
        {1, true, 0, probe_effect::none},   // variant 2, the same
        {-1, false, 0, probe_effect::none},
        {-1, true, 0, probe_effect::none},
        {4, false, 0, probe_effect::none},
        {4, true, 0, probe_effect::none},
        {5, false, 0, probe_effect::none},
        {lowest, true, 0, probe_effect::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + (r.flag ? ", flag set" : ", flag clear"));
        association_fixture f(1, 3, 1);
        build_activity(f);
        probes p(f);

        ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, r.mode, r.flag);

        EXPECT_TRUE(effects_are(
            p, [&r](const splitter_index& s) { return reached_by(r.variant, s); }, r.effect));
    }
}

// In the anneal pass the first element of an output cell's operant line never takes part; in the
// evaluation passes only that element does. The flag's variants pair input element 0 with every
// position: its activity decides and its class vector forms the activations. Output element o
// holds (1, 0, 0, 0); input 0's operant line holds (1, 0, ...) at position 0, (0, 1, 0, ...) at
// position 2 and zeros elsewhere; prototype k of every classifier is {k + 1, 1}.
TEST(AssociationPasses, FlagVariantsPairTheFirstInputElementWithEveryPosition) {
    struct row {
        int32_t mode;
        bool flag;
        int o;
        int c;
        float sum;  // the predicted sum (weight 1), 0 for no prediction
    };
    const std::vector<row> rows = {
        // variant 2 (anneal, flag set): o from 1 on, x = element 0 at every c from o on
        {0, true, 1, 1, 1.0f},
        {0, true, 1, 2, 1.0f},
        {0, true, 1, 3, 1.0f},
        {0, true, 0, 0, 0.0f},
        {0, true, 2, 1, 0.0f},
        // variant 3 (anneal, flag clear): x = element c
        {0, false, 1, 1, 0.0f},
        {0, false, 1, 2, 2.0f},
        {0, false, 0, 0, 0.0f},
        {0, false, 0, 2, 0.0f},
        // variant 4 (evaluate, flag set): o = 0 only, x = element 0 at every c
        {3, true, 0, 0, 1.0f},
        {3, true, 0, 1, 1.0f},
        {3, true, 0, 2, 1.0f},
        {3, true, 0, 3, 1.0f},
        {3, true, 1, 1, 0.0f},
        // variant 5 (evaluate, flag clear): x = element c
        {3, false, 0, 0, 1.0f},
        {3, false, 0, 1, 0.0f},
        {3, false, 0, 2, 2.0f},
        {3, false, 0, 3, 0.0f},
        {3, false, 1, 2, 0.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + (r.flag ? ", flag set" : ", flag clear") +
                     ", o " + std::to_string(r.o) + ", c " + std::to_string(r.c));
        association_fixture f(1, 1, 1);
        for (int o = 0; o < 4; ++o) {
            set_vector(f.output_operant_element(0, o), {1.0f});
        }
        set_vector(f.input_operant_element(0, 0), {1.0f});
        set_vector(f.input_operant_element(0, 2), {0.0f, 1.0f});
        for (int l = 0; l < 4; ++l) {
            auto& list = f.splitter({l, 0, r.o, 0, r.c}).inputs_side.classifiers;
            auto* c = list.emplace_back_locked(&f.in(0, l));
            for (int k = 0; k < 32; ++k) {
                c->first_bank.prototypes[k] = {static_cast<float>(k + 1), 1.0f};
            }
        }

        ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, r.mode, r.flag);

        // Every line number addresses its own splitter, whose classifier predicts element l.
        for (int l = 0; l < 4; ++l) {
            const auto& target = f.in(0, l);
            const cell_value& state = r.mode == 0 ? target.second_predicted.prediction_state.state
                                                  : target.third_predicted.prediction_state.state;
            const cell_value expected = r.sum == 0.0f ? empty_value : cell_value{r.sum, 1.0f};
            EXPECT_TRUE(same_bits(state, expected)) << "l " << l;
        }
    }
}

// A pass predicts and nothing else: no classifier is created for targets with values and no
// claimed flag changes, however many splitters it reaches.
TEST(AssociationPasses, APassOnlyPredicts) {
    for (const int32_t mode : {ai::step_mode_step, ai::step_mode_anneal, ai::step_mode_evaluate}) {
        SCOPED_TRACE(mode);
        association_fixture f(1, 3, 1);
        build_activity(f);
        for (int k = 0; k < 4; ++k) {
            f.op(0, k).first_predicted.value = {1.0f, 1.0f};
            f.op(0, k).claimed = static_cast<uint8_t>(k % 2);
            for (int b = 0; b < 3; ++b) {
                f.in(b, k).first_predicted.value = {1.0f, 1.0f};
                f.in(b, k).claimed = static_cast<uint8_t>((k + b) % 2);
            }
        }

        ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, mode, false);

        for (int i = 0; i < 1024; ++i) {
            auto& splitter = f.splitter(unflat(i));
            EXPECT_EQ(splitter.operants_side.classifiers.size(), 0) << name(unflat(i));
            EXPECT_EQ(splitter.inputs_side.classifiers.size(), 0) << name(unflat(i));
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.op(0, k).claimed, k % 2);
            EXPECT_EQ(f.op(0, k).first_predicted.first_l_prediction.contribution_count, 0.0f);
            for (int b = 0; b < 3; ++b) {
                EXPECT_EQ(f.in(b, k).claimed, (k + b) % 2);
                EXPECT_EQ(f.in(b, k).first_predicted.first_l_prediction.contribution_count, 0.0f);
            }
        }
    }
}

// One splitter of each annealing pass (anneal: o = 1, c = 1; evaluate: o = 0, c = 0), reached
// with two output lanes and two input lanes active, so 4 of the 32 prototypes take part, holds an
// operant classifier and input classifiers in the arrangements below; every classifier has
// prototypes and activation weights of its own (one prototype NaN), every target a starting
// state of its own. The reference accumulates, for every classifier in list order (operants
// first), every prototype k with A_k = t_i·x_j > 0 (k = 8i + j) into its target: the first bank's
// with (1 − w_k)·A_k, then the second bank's with A_k·w_k.
TEST(AssociationPasses, ClassifiersOfASplitterLeaveTheOneClassifierLoopsAccumulations) {
    struct arrangement {
        const char* what;
        std::vector<int> inputs;  // the input cell that each input classifier targets; -1 none
    };
    const std::vector<arrangement> arrangements = {
        {"one classifier per input cell", {0, 1, 2}},
        {"a single classifier", {}},
        {"more classifiers than four lanes", {0, 1, 2, 3, 4, 5}},
        {"a classifier without a target between two", {1, -1, 0}},
        {"two classifiers on one target", {2, 0, 2}},
    };
    const float t[4] = {0.5f, 0.0f, 1.5f, 0.0f};
    const float x[8] = {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f};
    float A[32];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 8; ++j) {
            A[8 * i + j] = t[i] * x[j];
        }
    }
    struct pass {
        int32_t mode;
        splitter_index at;
    };
    for (const pass& p : {pass{ai::step_mode_anneal, {2, 0, 1, 0, 1}},
                          pass{ai::step_mode_evaluate, {2, 0, 0, 0, 0}}}) {
        for (const arrangement& r : arrangements) {
            SCOPED_TRACE(std::string(r.what) + ", mode " + std::to_string(p.mode));
            association_fixture f(1, 6, 1);
            set_vector(f.output_operant_element(0, p.at.o), {t[0], t[1], t[2], t[3]});
            set_vector(f.input_operant_element(0, p.at.c),
                       {x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]});
            const int l = p.at.l;
            const auto state_of = [&p](auto& element) -> cell_value& {
                return p.mode == ai::step_mode_anneal
                           ? element.second_predicted.prediction_state.state
                           : element.third_predicted.prediction_state.state;
            };
            // Targets 0..5 the input cells' elements l, target 6 the operant's.
            std::vector<cell_value*> states;
            for (int b = 0; b < 6; ++b) {
                states.push_back(&state_of(f.in(b, l)));
            }
            states.push_back(&state_of(f.op(0, l)));
            for (std::size_t s = 0; s < states.size(); ++s) {
                *states[s] = cell_value(0.1f * static_cast<float>(s + 1), 0.7f + 0.05f * s);
            }
            std::vector<cell_value> expected;
            for (const cell_value* s : states) {
                expected.push_back(*s);
            }

            // Classifier n: prototype k {n + k / 7, 1 + n / 4 + k / 16} in the first bank,
            // {0.5 − k / 9, 2 − n / 8} in the second, w_k = (k mod 5) / 4 − n / 16; classifier
            // 2's first prototype 13 (an active one) is NaN.
            int n = 0;
            const auto shape = [&n](auto& c) {
                const float fn = static_cast<float>(n);
                for (int k = 0; k < 32; ++k) {
                    const float fk = static_cast<float>(k);
                    c.first_bank.prototypes[k] = {fn + fk / 7.0f, 1.0f + fn / 4.0f + fk / 16.0f};
                    c.second_bank.prototypes[k] = {0.5f - fk / 9.0f, 2.0f - fn / 8.0f};
                    c.activation_weights[k] = static_cast<float>(k % 5) / 4.0f - fn / 16.0f;
                }
                if (n == 2) {
                    c.first_bank.prototypes[13].sum = std::numeric_limits<float>::quiet_NaN();
                }
                ++n;
            };
            const auto reference = [&A](const auto& c, cell_value& state) {
                for (int k = 0; k < 32; ++k) {
                    if (!(A[k] > 0.0f)) {
                        continue;
                    }
                    const float w = c.activation_weights[k];
                    state =
                        ai::cell_value_blend(c.first_bank.prototypes[k], state, (1.0f - w) * A[k]);
                    state = ai::cell_value_blend(c.second_bank.prototypes[k], state, A[k] * w);
                }
            };
            auto& splitter = f.splitter(p.at);
            auto* operant_classifier =
                splitter.operants_side.classifiers.emplace_back_locked(&f.op(0, l));
            shape(*operant_classifier);
            reference(*operant_classifier, expected[6]);
            for (const int b : r.inputs) {
                auto* c = splitter.inputs_side.classifiers.emplace_back_locked(b < 0 ? nullptr
                                                                                     : &f.in(b, l));
                shape(*c);
                if (b >= 0) {
                    reference(*c, expected[static_cast<std::size_t>(b)]);
                }
            }

            ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, p.mode, false);

            for (std::size_t s = 0; s < states.size(); ++s) {
                EXPECT_TRUE(same_bits(*states[s], expected[s]))
                    << "target " << s << ": " << states[s]->sum << ", " << states[s]->weight
                    << " against " << expected[s].sum << ", " << expected[s].weight;
            }
        }
    }
}

}  // namespace
}  // namespace association_passes_test
