// The class-vector echolines of the input classifiers: storing and advancing the class ring, the
// windowed class means of the lines against a plain reference, the first cells, and the class
// history read from the ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "net/cells/class_vector_echolines.h"
#include "net/records/element_records.h"

namespace {

// The echoline structure of an output cell's (P = 3, 4 lanes) or an input cell's (P = 2, 8 lanes)
// input classifier, built as the classifier's init builds it.
template <int P>
struct structure_fixture {
    static constexpr int lanes = P == 3 ? 4 : 8;
    using class_vector = ai::echoline_payload_t<P>;

    pipelines::echoline_structure<P> s;

    structure_fixture() { s.init(); }
    ~structure_fixture() { s.release_lists(); }

    class_vector& entry(int i) { return s.ring.at(i)->value; }

    static class_vector one_hot(int lane) {
        class_vector v{};
        v[lane] = 1.0f;
        return v;
    }

    // Every vector of the ring and of every line, in a fixed order.
    std::vector<float> snapshot() {
        std::vector<float> all;
        const auto add = [&](const class_vector& v) {
            for (int i = 0; i < lanes; ++i) {
                all.push_back(v[i]);
            }
        };
        for (int i = 0; i < s.ring.size(); ++i) {
            add(entry(i));
        }
        for (auto& line : s.lines.output_lines.data) {
            for (int j = 0; j < line.size(); ++j) {
                add(line.at(j)->value);
            }
        }
        for (int j = 0; j < s.lines.operant_output_line.size(); ++j) {
            add(s.lines.operant_output_line.at(j)->value);
        }
        for (auto& line : s.lines.operant_lines.data) {
            for (int j = 0; j < line.size(); ++j) {
                add(line.at(j)->value);
            }
        }
        return all;
    }
};

// The lanes of a vector equal the expected floats, bit for bit.
template <class V>
bool same_vector(const V& actual, const V& expected, int lanes) {
    return std::memcmp(actual.data, expected.data, sizeof(float) * lanes) == 0;
}

TEST(ClassRing, AStoreBeforeAnyAdvanceLandsInTheLastEntryAndAdvancesWrapToTheFirst) {
    structure_fixture<3> f;
    const auto a = f.one_hot(1);
    const auto b = f.one_hot(2);
    const auto c = f.one_hot(3);

    ai::store_class_vector(f.s.ring, a, false, true);
    EXPECT_EQ(f.s.ring.write_position, -1);
    EXPECT_TRUE(same_vector(f.entry(32), a, 4));

    ai::store_class_vector(f.s.ring, b, true, true);
    EXPECT_EQ(f.s.ring.write_position, 0);
    EXPECT_TRUE(same_vector(f.entry(0), b, 4));

    ai::store_class_vector(f.s.ring, c, true, false);
    EXPECT_EQ(f.s.ring.write_position, 1);
    const structure_fixture<3>::class_vector zero{};
    EXPECT_TRUE(same_vector(f.entry(1), zero, 4)) << "an advance alone stores nothing";

    f.s.ring.write_position = 32;
    ai::store_class_vector(f.s.ring, c, true, true);
    EXPECT_EQ(f.s.ring.write_position, 0);
    EXPECT_TRUE(same_vector(f.entry(0), c, 4));
    EXPECT_TRUE(same_vector(f.entry(32), a, 4));
}

// The class that round t classifies into, a one-hot vector that varies from round to round.
int class_of_round(int t, int lanes) {
    return (3 * t + t / 4) % lanes;
}

// The mean of the vectors at offsets first .. last (offset t: written t rounds before the round
// in progress; rounds before the first wrote nothing, which the zero ring stands for).
std::vector<double> reference_mean(const std::vector<std::vector<double>>& written, int round,
                                   int first, int last, int lanes) {
    std::vector<double> mean(lanes, 0.0);
    for (int offset = first; offset <= last; ++offset) {
        const int t = round - offset;
        if (t >= 1) {
            for (int i = 0; i < lanes; ++i) {
                mean[i] += written[t][i];
            }
        }
    }
    for (double& lane : mean) {
        lane /= last - first + 1;
    }
    return mean;
}

template <int P>
void check_windows_after_twenty_rounds() {
    structure_fixture<P> f;
    const int lanes = f.lanes;
    std::vector<std::vector<double>> written(1);
    const int rounds = 20;
    for (int t = 1; t <= rounds; ++t) {
        const auto v = f.one_hot(class_of_round(t, lanes));
        ai::push_class_vector(f.s, v);
        if (t == rounds) {
            break;  // the windows right after the 20th advance, before its write
        }
        ai::write_class_vector(f.s, v, false);
        written.emplace_back(lanes, 0.0);
        written.back()[class_of_round(t, lanes)] = 1.0;
    }
    // Means of 1, 2, 4 or 8 one-hot vectors (lanes 0 to 1 in steps of 1/8), each entry added and
    // removed through the approximate reciprocal of its window's length.
    const double tolerance = 2e-3;
    const auto expect_window = [&](const auto& element, int first, int last,
                                   const std::string& where) {
        const std::vector<double> mean = reference_mean(written, rounds, first, last, lanes);
        for (int i = 0; i < lanes; ++i) {
            EXPECT_NEAR(element[i], mean[i], tolerance) << where << ", lane " << i;
        }
    };
    auto& operant = f.s.lines.operant_output_line;
    // Element 0 of the operant output line: the vector written last, round 19.
    EXPECT_TRUE(
        same_vector(operant.at(0)->value, f.one_hot(class_of_round(rounds - 1, lanes)), lanes));
    for (int j = 1; j < 4; ++j) {
        expect_window(operant.at(j)->value, (1 << j) - 1, (2 << j) - 2,
                      "operant line element " + std::to_string(j));
    }
    for (int i = 0; i < 4; ++i) {
        const int n = (2 << i) - 1;
        for (int j = 0; j < 4; ++j) {
            expect_window(f.s.lines.output_lines[i].at(j)->value, n + (1 << j) - 1,
                          n + (2 << j) - 2,
                          "output line " + std::to_string(i) + " element " + std::to_string(j));
        }
    }
    // The named cases: output line 0's element 0 is the vector of round 19, the operant line's
    // element 1 the mean of rounds 18 and 19.
    expect_window(f.s.lines.output_lines[0].at(0)->value, 1, 1, "round 19");
    expect_window(operant.at(1)->value, 1, 2, "rounds 18 and 19");
}

TEST(ClassVectorLines, FourLaneWindowsMatchReferenceMeansAfterTwentyRounds) {
    check_windows_after_twenty_rounds<3>();
}

TEST(ClassVectorLines, EightLaneWindowsMatchReferenceMeansAfterTwentyRounds) {
    check_windows_after_twenty_rounds<2>();
}

TEST(ClassVectorLines, AWriteInPlaceChangesTheCurrentEntryAndTheFirstCellsOnly) {
    for (const bool skip_store : {false, true}) {
        structure_fixture<3> f;
        for (int t = 1; t <= 5; ++t) {
            const auto v = f.one_hot(t % 4);
            ai::push_class_vector(f.s, v);
            ai::write_class_vector(f.s, v, false);
        }
        const std::vector<float> before = f.snapshot();
        auto v = f.one_hot(0);
        v[2] = 0.5f;
        ai::write_class_vector(f.s, v, skip_store);
        const std::vector<float> after = f.snapshot();

        // Positions in the snapshot: 33 ring entries, 16 output-line cells, 4 operant output line
        // cells, 16 operant line cells, 4 floats each.
        std::vector<bool> may_change(before.size() / 4, false);
        if (!skip_store) {
            may_change[f.s.ring.write_position] = true;
        }
        may_change[33 + 16] = true;
        for (int k = 0; k < 4; ++k) {
            may_change[33 + 16 + 4 + 4 * k] = true;
        }
        for (size_t cell = 0; cell < may_change.size(); ++cell) {
            const bool changed = std::memcmp(&before[4 * cell], &after[4 * cell], 16) != 0;
            EXPECT_EQ(changed, may_change[cell]) << "cell " << cell << ", skip " << skip_store;
            if (may_change[cell]) {
                EXPECT_EQ(std::memcmp(&after[4 * cell], v.data, 16), 0) << "cell " << cell;
            }
        }
        EXPECT_EQ(f.s.ring.write_position, 4);
    }
}

TEST(ClassVectorLines, ALineOfOneElementSkippingTheFirstIsLeftAsItIs) {
    structure_fixture<3> f;
    for (int i = 0; i < 33; ++i) {
        f.entry(i) = f.one_hot(i % 4);
    }
    f.s.ring.write_position = 10;
    pipelines::operant_output_line<3> line;
    linked_list::init_counted(line);
    linked_list::resize_counted(line, 1);
    auto& element = line.at(0)->value;
    element = f.one_hot(2);
    ai::update_line(line, f.s.ring, 0, true);
    EXPECT_TRUE(same_vector(element, f.one_hot(2), 4));
    // Without skipping, element 0 gains the entry at the position (n = 0) and loses the one
    // before it.
    ai::update_line(line, f.s.ring, 0, false);
    EXPECT_FALSE(same_vector(element, f.one_hot(2), 4));
    linked_list::clear_counted(line);
}

TEST(ClassHistory, ReadsTheFirstPositiveLaneOfEveryEntryFromTheNewestBackwards) {
    structure_fixture<3> f;
    std::vector<int32_t> history;
    ai::read_class_history(f.s.ring, history);
    EXPECT_EQ(history, std::vector<int32_t>(33, -1)) << "a new ring";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    using v4 = structure_fixture<3>::class_vector;
    const auto make = [](float a, float b, float c, float d) {
        v4 v;
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
        return v;
    };
    f.s.ring.write_position = 2;
    f.entry(2) = make(0.0f, 0.3f, 0.7f, 0.0f);  // newest
    f.entry(1) = make(-1.0f, 0.0f, 2.0f, 0.0f);
    f.entry(0) = make(-0.0f, -0.0f, -0.0f, 0.2f);
    f.entry(32) = make(nan, 0.5f, 0.0f, 0.0f);
    f.entry(31) = make(-0.0f, -1.0f, 0.0f, -0.0f);
    f.entry(3) = make(1.0f, 0.0f, 0.0f, 0.0f);  // oldest
    history.assign(40, 9);
    ai::read_class_history(f.s.ring, history);
    std::vector<int32_t> expected(33, -1);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    expected[3] = 1;
    expected[32] = 0;
    expected.resize(40, 9);  // entries beyond the ring keep their content
    EXPECT_EQ(history, expected);

    f.s.ring.write_position = -1;
    f.entry(32) = make(0.0f, 0.0f, 0.0f, 1.0f);
    history.clear();
    ai::read_class_history(f.s.ring, history);
    // Position -1 reads entry 32 first, then 31 down to 0.
    std::vector<int32_t> from_the_end(33, -1);
    from_the_end[0] = 3;   // entry 32
    from_the_end[29] = 0;  // entry 3
    from_the_end[30] = 1;  // entry 2
    from_the_end[31] = 2;  // entry 1
    from_the_end[32] = 3;  // entry 0
    EXPECT_EQ(history, from_the_end);
}

TEST(ClassHistory, AnEightLaneRingReportsLanesUpToSeven) {
    structure_fixture<2> f;
    f.s.ring.write_position = 0;
    f.entry(0) = f.one_hot(7);
    std::vector<int32_t> history;
    ai::read_class_history(f.s.ring, history);
    ASSERT_EQ(history.size(), 33u);
    EXPECT_EQ(history[0], 7);
    EXPECT_EQ(history[1], -1);
}

}  // namespace
