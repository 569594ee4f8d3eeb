// The prototype classifiers: the first-maximum and best-two searches, the nearest-prototype score
// mask, the class mask with its band, the output distribution in its modes, and the learning of
// the prototype banks and of a dual classifier.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "cell_populations.h"
#include "net/cells/prototype_classifiers.h"
#include "net/records/element_records.h"
#include "tests/math/float_bits.h"

namespace {

using ai::cell_value;

using math_test::nan;
// The value that the nearest-prototype rows feed in beside NaN; both must give no class (-1) and a
// -M score in every lane.
constexpr float infinity = std::numeric_limits<float>::infinity();
// Written as -M, the score the expected masks give each class inside the count that is not the
// nearest, and the non-class score fed to the searches and the softmax.
constexpr float M = FLT_MAX;
using cells_test::empty;

// The relative error that the processor's approximate reciprocal may add.
constexpr float rcp_tolerance = 1.5f / 4096.0f;

using cells_test::vec;

// Copies the rows' std::array lanes into the vec type the classifier functions take, one lane at a
// time, so each row can be written as a brace list.
template <int N>
vec<N> full_vector(const std::array<float, N>& lanes) {
    vec<N> v;
    for (int i = 0; i < N; ++i) {
        v[i] = lanes[i];
    }
    return v;
}

// Formats the lanes for failure messages only; std::to_string rounds to six decimals, so two lanes
// can print alike and still differ in bits.
template <int N>
std::string show(const vec<N>& v) {
    std::string text = "{";
    for (int i = 0; i < N; ++i) {
        text += (i ? ", " : "") + std::to_string(v[i]);
    }
    return text + "}";
}

// Lane by lane equal bits (any NaN matches any NaN).
template <int N>
testing::AssertionResult same_lanes_or_both_nan(
    const vec<N>& actual, const std::type_identity_t<std::array<float, N>>& expected) {
    // Compares bits with memcmp rather than ==, so +0 and -0 count as different, as the zero-sign
    // rows need; a NaN lane passes only if the expected lane is also a NaN, whatever its payload.
    for (int i = 0; i < N; ++i) {
        const float a = actual[i];
        const float e = expected[i];
        if (!((std::isnan(a) && std::isnan(e)) || std::memcmp(&a, &e, sizeof a) == 0)) {
            return testing::AssertionFailure() << "lane " << i << ": got " << show(actual);
        }
    }
    return testing::AssertionSuccess();
}

// The 4- and 8-prototype banks of the input classifiers (spread from 0 to 1 by their init), used
// here with prototypes of the test's choosing.
using bank4 = ai::som_classifier<pipelines::input_classifier_bank_cs<3>>;
using bank8 = ai::som_classifier<pipelines::input_classifier_bank_cs<2>>;

// Each prototype gets its value as the sum with weight 1. The count is stored as given, not
// clamped, so rows can pass 0, negative or above-capacity counts and check that the functions
// bound them.
template <class Bank, int N>
Bank bank_with(const std::array<float, N>& values, int32_t count) {
    Bank bank;
    for (int i = 0; i < N; ++i) {
        bank.prototypes[i] = cell_value(values[i], 1.0f);
    }
    bank.count = count;
    return bank;
}

// The spread values i / 3 as the banks hold them: i × 0.33333334.
const std::array<float, 4> thirds = {0.0f, 0.33333334f, 0.6666667f, 1.0f};

// Each row searches only the first n values; the array lanes past n are zero and must not be
// reached, e.g. "one value" returns 4 although 9 follows.
TEST(Searches, MaxWithIndexReturnsTheMaximumAndTheFirstPlaceItIsReachedAt) {
    struct row {
        std::string name;
        std::array<float, 8> values;
        int32_t n;
        float max;
        int32_t index;
    };
    const std::vector<row> rows = {
        {"the earliest of equal maxima", {1, 3, 3, 2}, 4, 3.0f, 1},
        {"negative values", {-5, -2, -9, -2}, 4, -2.0f, 1},
        {"the last of eight", {0, 1, 2, 3, 4, 5, 6, 7}, 8, 7.0f, 7},
        {"one value", {4, 9}, 1, 4.0f, 0},
        // +0 then -0: the index stays, the maximum takes the second operand of the tie.
        {"zeros of both signs", {0.0f, -0.0f}, 2, -0.0f, 0},
        // A NaN never moves the index; the maximum passes through it to the next value.
        {"a NaN between values", {1.0f, nan, 0.5f}, 3, 0.5f, 0},
    };
    for (const row& r : rows) {
        // Starts at -7 so a call that never writes the index fails every row, since each row
        // expects 0 or more.
        int32_t index = -7;
        const float m = ai::max_with_index(r.values.data(), r.n, &index);
        // Compared by bits so that the zeros row can tell the expected -0 from +0.
        EXPECT_EQ(std::memcmp(&m, &r.max, sizeof m), 0) << r.name << ": got " << m;
        EXPECT_EQ(index, r.index) << r.name;
    }
    // The vec overloads search all four lanes: the tie of 8 at lanes 1 and 2 gives index 1, and
    // the overload without an index pointer returns the same maximum.
    const vec<4> four = full_vector<4>({2, 8, 8, 1});
    int32_t index = -7;
    EXPECT_EQ(ai::max_with_index(four, &index), 8.0f);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(ai::max_with_index(four), 8.0f);
}

TEST(Searches, TopTwoIndexesFindTheBestAndTheSecondWithStrictComparisons) {
    struct row {
        std::string name;
        std::array<float, 8> values;
        int32_t best;
        int32_t second;
    };
    const std::vector<row> rows = {
        {"rising values", {0, 1, 2, 3, 4, 5, 6, 7}, 7, 6},
        {"all equal: the first two", {5, 5, 5, 5, 5, 5, 5, 5}, 0, 1},
        {"an equal later value does not displace", {1, 3, 2, 3, 0, 0, 0, 0}, 1, 3},
        {"first and last", {9, 0, 0, 0, 0, 0, 0, 8}, 0, 7},
        {"one class among -FLT_MAX", {-M, -M, -M, -M, 0, -M, -M, -M}, 4, 0},
    };
    // The "-FLT_MAX" row: 0 at lane 4 is best, and among seven equal -M values the strict
    // comparison keeps the first, lane 0, as second.
    for (const row& r : rows) {
        int32_t best = -7;
        int32_t second = -7;
        ai::top_two_indexes(full_vector<8>(r.values), &best, &second);
        EXPECT_EQ(best, r.best) << r.name;
        EXPECT_EQ(second, r.second) << r.name;
    }
}

// In the equal-distances row, 0.25 lies 0.25 from both 0 and 0.5, and the lower index 0 wins. In
// the count-2 row, 1.4 is compared only with 0 and 0.5, so index 1 is nearest and lanes 2 and 3
// score 0.
TEST(NearestPrototype, TheMaskScoresTheNearestClassZeroAndTheClassesBeyondTheCountZero) {
    struct row {
        std::string name;
        std::array<float, 4> prototypes;
        int32_t count;
        float input;
        int32_t nearest;
        std::array<float, 4> scores;
    };
    const std::array<float, 4> p = {0.0f, 0.5f, 1.0f, 1.5f};
    const std::vector<row> rows = {
        {"equal distances: the lower index", p, 4, 0.25f, 0, {0, -M, -M, -M}},
        {"slots from the count on score 0", p, 2, 1.4f, 1, {-M, 0, 0, 0}},
        {"a count above 4 counts as 4", p, 99, 1.4f, 3, {-M, -M, -M, 0}},
        {"count 0: no class", p, 0, 0.5f, -1, {0, 0, 0, 0}},
        {"a negative count counts as 0", p, -3, 0.5f, -1, {0, 0, 0, 0}},
        {"a NaN value: no class", p, 4, nan, -1, {-M, -M, -M, -M}},
        {"an infinite value: no class", p, 4, infinity, -1, {-M, -M, -M, -M}},
        {"a NaN prototype takes no part", {nan, 0.5f, 1.0f, 1.5f}, 4, 0.0f, 1, {-M, 0, -M, -M}},
    };
    for (const row& r : rows) {
        bank4 bank = bank_with<bank4, 4>(r.prototypes, r.count);
        // Seeded with 7 so that a lane the mask leaves unwritten fails; every expected lane is 0
        // or -M, so the mask writes all four.
        vec<4> scores = full_vector<4>({7, 7, 7, 7});
        const int32_t nearest =
            ai::nearest_prototype_mask(bank.prototypes, bank.count, {r.input, 1.0f}, scores);
        EXPECT_EQ(nearest, r.nearest) << r.name;
        EXPECT_TRUE(same_lanes_or_both_nan(scores, r.scores)) << r.name;
        // The clamping of a count of 99 or -3 happens inside the call; the bank's stored count
        // must come back unchanged.
        EXPECT_EQ(bank.count, r.count) << r.name << ": the stored count is kept";
    }
}

// For 0.6 the nearest prototype is 2/3 (0.067 away); the band runs from the margin 0.25 to the
// value, on the value's side of zero, and holds 1/3 but not 0. In the count-2 row the nearest of
// all four is still 1.0 at index 3, while only indexes 0 and 1 are checked against the band [0.25,
// 1.0].
TEST(ClassifyWithMargin, MarksTheNearestClassAndTheClassesInTheBandOfTheValuesSide) {
    struct row {
        std::string name;
        std::array<float, 4> prototypes;
        int32_t bank_count;
        float input;
        int32_t count;
        float margin;
        std::array<float, 4> mask;
    };
    const std::array<float, 4> negatives = {-1.0f, -0.5f, 0.0f, 0.5f};
    const std::vector<row> rows = {
        {"0.6: nearest 2/3, and 1/3 lies in [0.25, 0.6]", thirds, 4, 0.6f, 4, 0.25f, {0, 1, 1, 0}},
        {"-0.2: nothing lies at or below -0.25", thirds, 4, -0.2f, 4, 0.25f, {1, 0, 0, 0}},
        {"a margin of FLT_MAX marks only the nearest", thirds, 4, 0.6f, 4, FLT_MAX, {0, 0, 1, 0}},
        {"1.0 reaches every class from 1/3 on", thirds, 4, 1.0f, 4, 0.25f, {0, 1, 1, 1}},
        {"0.3: the band [0.25, 0.3] is empty", thirds, 4, 0.3f, 4, 0.25f, {0, 1, 0, 0}},
        {"-0.6: -0.5 lies in [-0.6, -0.25]", negatives, 4, -0.6f, 4, 0.25f, {0, 1, 0, 0}},
        {"-1.0: both negatives, ends included", negatives, 4, -1.0f, 4, 0.25f, {1, 1, 0, 0}},
        {"the count argument bounds the band", thirds, 4, 1.0f, 2, 0.25f, {0, 1, 0, 1}},
        {"a NaN value marks nothing", thirds, 4, nan, 4, 0.25f, {0, 0, 0, 0}},
        {"a bank with count 0 marks nothing", thirds, 0, 0.6f, 4, 0.25f, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        // The bank count decides the nearest class; the separate count argument only bounds the
        // band, as the count-2 and count-0 rows show.
        const bank4 bank = bank_with<bank4, 4>(r.prototypes, r.bank_count);
        vec<4> mask = full_vector<4>({7, 7, 7, 7});
        ai::classify_with_margin({r.input, 1.0f}, bank, r.count, mask, r.margin);
        EXPECT_TRUE(same_lanes_or_both_nan(mask, r.mask)) << r.name;
    }
}

// Runs the overload that takes a whole input_classifier<3>, on the prototypes its own init sets,
// writing into its own class_mask.
TEST(ClassifyWithMargin, ClassifiesAgainstTheInputClassifierOfAnOutputCell) {
    pipelines::input_classifier<3> classifier;
    classifier.init_prototypes();
    ai::classify_with_margin({1.2f, 2.0f}, classifier, 4, classifier.class_mask,
                             insightful_net__activate_all_output_classes_above_abs_val);
    EXPECT_TRUE(same_lanes_or_both_nan(classifier.class_mask, {0, 1, 1, 0}));
}

// The 8 spread prototypes i / 7 of an input cell's classifier, i × 0.14285715.
bank8 spread8() {
    bank8 bank;
    bank.init_prototypes();
    return bank;
}

// With n = 0 there is nothing to classify: the score callback must not run and the activations
// keep their 1 to 8.
TEST(OutputDistribution, WithNoCandidatesLeavesTheActivationsAndCallsNothing) {
    const bank8 bank = spread8();
    vec<8> activations = full_vector<8>({1, 2, 3, 4, 5, 6, 7, 8});
    int calls = 0;
    // Counts its calls; any call would break the expectation of zero.
    const auto counting = [&](const auto&, const cell_value&, vec<8>&, float, float) {
        ++calls;
        return true;
    };
    ai::output_distribution(bank, counting, 0, {0.5f, 1.0f}, activations, -1, FLT_MAX);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(same_lanes_or_both_nan(activations, {1, 2, 3, 4, 5, 6, 7, 8}));
}

// Modes -1 and 1 give the same one-hot result. For 0.6 with threshold 0.25 the nearest is 4/7
// (0.571), and the band [0.25, 0.6] adds 2/7 and 3/7; with n = 3 only index 2 of the band is kept,
// beside the nearest index 4.
TEST(OutputDistribution, OneHotModesMarkTheNearestPrototypeAndTheBandWhenAThresholdIsSet) {
    struct row {
        std::string name;
        float input;
        int32_t n;
        int32_t mode;
        float threshold;
        std::array<float, 8> activations;
    };
    const float off = insightful_net__activate_all_input_classes_above_abs_val;
    // Half-way between the first two prototypes, exactly: equal distances.
    const float midway = 0.14285715f / 2.0f;
    const std::vector<row> rows = {
        {"0.3: nearest 2/7", 0.3f, 8, -1, off, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"mode 1 alike", 0.3f, 8, 1, off, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"1.0: the last", 1.0f, 8, -1, off, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"half-way: the lower index", midway, 8, -1, off, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a threshold of 0.25 adds the band up to 0.6",
         0.6f,
         8,
         -1,
         0.25f,
         {0, 0, 1, 1, 1, 0, 0, 0}},
        {"the band covers the first n classes", 0.6f, 3, -1, 0.25f, {0, 0, 1, 0, 1, 0, 0, 0}},
        {"a NaN value: no class", nan, 8, -1, off, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const bank8 bank = spread8();
    for (const row& r : rows) {
        vec<8> activations = full_vector<8>({7, 7, 7, 7, 7, 7, 7, 7});
        ai::output_distribution(bank, ai::class_scores, r.n, {r.input, 1.0f}, activations, r.mode,
                                r.threshold);
        EXPECT_TRUE(same_lanes_or_both_nan(activations, r.activations)) << r.name;
    }
}

// The one-hot mode constant and the input threshold constant on a real input_classifier<2>,
// writing its class_mask in place.
TEST(OutputDistribution, ClassifiesAnInputCellsValueIntoItsClassVector) {
    pipelines::input_classifier<2> classifier;
    classifier.init_prototypes();
    ai::output_distribution(classifier, ai::class_scores, 8, {0.5f, 0.5f}, classifier.class_mask,
                            ai::distribution_one_hot,
                            insightful_net__activate_all_input_classes_above_abs_val);
    EXPECT_TRUE(same_lanes_or_both_nan(classifier.class_mask, {0, 0, 0, 0, 0, 0, 0, 1}));
}

// A score callback that writes the given scores and reports a class.
struct fixed_scores {
    std::array<float, 8> scores;
    template <class Bank>
    bool operator()(const Bank&, const cell_value&, vec<8>& out, float, float) const {
        for (int i = 0; i < 8; ++i) {
            out[i] = scores[i];
        }
        return true;
    }
};

// Allows twice the reciprocal's relative error, plus 1e-7 so that expected zeros tolerate tiny
// noise.
void expect_near_lanes(const vec<8>& actual, const std::array<float, 8>& expected,
                       const std::string& name) {
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 2.0f * rcp_tolerance * std::fabs(expected[i]) + 1e-7f)
            << name << ", lane " << i << ": " << show(actual);
    }
}

// Softmax of 2 ln 2, ln 2, 0, 0 gives exponentials 4, 2, 1, 1 over a total of 8, hence 0.5, 0.25,
// 0.125, 0.125, while -M lanes fall to 0. Two-way keeps only the best and the second: e^0 and
// e^-ln3 = 1/3 share 4/3, giving 0.75 and 0.25, and every other lane becomes 0.
TEST(OutputDistribution, SoftmaxAndTheTwoWaySplitNormaliseWithTheApproximateReciprocal) {
    struct row {
        std::string name;
        std::array<float, 8> scores;
        int32_t n;
        int32_t mode;
        std::array<float, 8> activations;
    };
    const float ln2 = std::log(2.0f);
    const float ln3 = std::log(3.0f);
    const std::vector<row> rows = {
        {"softmax of 4, 2, 1, 1 and four non-classes",
         {2 * ln2, ln2, 0, 0, -M, -M, -M, -M},
         8,
         0,
         {0.5f, 0.25f, 0.125f, 0.125f, 0, 0, 0, 0}},
        {"softmax over the first 2: the others take no part",
         {0, 0, 5, 5, 5, 5, 5, 5},
         2,
         0,
         {0.5f, 0.5f, 0, 0, 0, 0, 0, 0}},
        {"two-way: best 0 and second -ln 3 give 3/4 and 1/4",
         {-9, -9, -ln3, -9, -9, 0, -9, -9},
         8,
         2,
         {0, 0, 0.25f, 0, 0, 0.75f, 0, 0}},
        {"two-way: equal best scores share one half each",
         {-9, -9, -9, 0, -9, 0, -9, -9},
         8,
         2,
         {0, 0, 0, 0.5f, 0, 0.5f, 0, 0}},
    };
    const bank8 bank = spread8();
    for (const row& r : rows) {
        vec<8> activations = full_vector<8>({7, 7, 7, 7, 7, 7, 7, 7});
        ai::output_distribution(bank, fixed_scores{r.scores}, r.n, {0.0f, 1.0f}, activations,
                                r.mode, FLT_MAX);
        expect_near_lanes(activations, r.activations, r.name);
    }
    // Equal best scores: the earlier index is best, and both get rcp(2) exactly alike.
    vec<8> tie = full_vector<8>({0, 0, 0, 0, 0, 0, 0, 0});
    ai::output_distribution(bank, fixed_scores{{-9, -9, -9, 0, -9, 0, -9, -9}}, 8, {0.0f, 1.0f},
                            tie, ai::distribution_two_way, FLT_MAX);
    EXPECT_EQ(tie[3], tie[5]);
}

// Mode 7 is not a distributing mode: the raw class scores stay, 0 at the nearest class 2/7 (index
// 2) and -M elsewhere. With a NaN value each distributing mode writes zeros over the seeded 7s.
TEST(OutputDistribution, OtherModesKeepTheScoresAndNoClassClearsEveryDistributingMode) {
    const bank8 bank = spread8();
    vec<8> kept = full_vector<8>({7, 7, 7, 7, 7, 7, 7, 7});
    ai::output_distribution(bank, ai::class_scores, 8, {0.3f, 1.0f}, kept, 7, FLT_MAX);
    EXPECT_TRUE(same_lanes_or_both_nan(kept, {-M, -M, 0, -M, -M, -M, -M, -M}));

    for (const int32_t mode :
         {ai::distribution_softmax, ai::distribution_one_hot, 1, ai::distribution_two_way}) {
        vec<8> activations = full_vector<8>({7, 7, 7, 7, 7, 7, 7, 7});
        ai::output_distribution(bank, ai::class_scores, 8, {nan, 1.0f}, activations, mode, 0.25f);
        EXPECT_TRUE(same_lanes_or_both_nan(activations, {0, 0, 0, 0, 0, 0, 0, 0}))
            << "mode " << mode;
    }
}

// With count 5 and value 0, index 0 is nearest and scores 0, indexes 1 to 4 score -M, and the
// slots from 5 on score 0; with count 0 the callback reports no class.
TEST(OutputDistribution, ClassScoresRunTheMaskOverTheBanksOwnCount) {
    bank8 bank = spread8();
    bank.count = 5;
    vec<8> scores = full_vector<8>({7, 7, 7, 7, 7, 7, 7, 7});
    EXPECT_TRUE(ai::class_scores(bank, {0.0f, 1.0f}, scores, 0.0f, 0.0f));
    EXPECT_TRUE(same_lanes_or_both_nan(scores, {0, -M, -M, -M, -M, 0, 0, 0}));
    bank.count = 0;
    EXPECT_FALSE(ai::class_scores(bank, {0.0f, 1.0f}, scores, 0.0f, 0.0f));
}

// --- learning ---

// A target futureline element whose first predicted cell holds the value x and its two
// l-prediction states.
struct target_fixture {
    // Set up by init in the constructor and released by destroy in the destructor, so each fixture
    // must live until its last use.
    pipelines::futureline_element<13> e;

    target_fixture(cell_value x, float influence0, cell_value prediction0, float influence1,
                   cell_value prediction1) {
        e.init();
        e.first_predicted.value = x;
        e.first_predicted.first_l_prediction.influence_sum = influence0;
        e.first_predicted.first_l_prediction.prediction = prediction0;
        e.first_predicted.second_l_prediction.influence_sum = influence1;
        e.first_predicted.second_l_prediction.prediction = prediction1;
    }
    ~target_fixture() { e.destroy(); }
};

struct classifier_fixture {
    pipelines::output_classifier<5> c;
    classifier_fixture() { c.init(); }
};

// Only activation 1 moves a prototype: the 0, -1 and NaN lanes leave prototypes 1 to 3 at sum 0
// and weight FLT_MIN, as init set them. The second bank reads the second l-prediction (influence
// 2, prediction {1, 1}) and ignores the first.
TEST(PrototypeLearning, TheSecondBankFollowsThePlainResidualWithTheRateOnTheSumOnly) {
    // x - L1.prediction = {1, 1}, D = {1 / 2, 1}: the empty prototype becomes {0.4, 1}.
    target_fixture t({2.0f, 1.0f}, 9.0f, {5.0f, 1.0f}, 2.0f, {1.0f, 1.0f});
    classifier_fixture f;
    ai::learn_prototypes(f.c.second_bank, ai::som_bank::second, t.e,
                         full_vector<4>({1, 0, -1, nan}));
    EXPECT_EQ(f.c.second_bank.prototypes[0].sum, 0.4f);
    EXPECT_EQ(f.c.second_bank.prototypes[0].weight, 1.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(f.c.second_bank.prototypes[i].sum, 0.0f) << i;
        EXPECT_EQ(f.c.second_bank.prototypes[i].weight, FLT_MIN) << i;
    }
}

// The first bank reads the first l-prediction; the second one's 9 and {5, 1} take no part.
TEST(PrototypeLearning, TheFirstBankTakesTheExactResidualWithItsOwnContributionAddedBack) {
    // Empty prototype, a = 1: q = 1, D.sum = (1 + 0) / (1 + 1 - 1) = 1, h = 0: {0.64, 0.8}.
    target_fixture t({2.0f, 1.0f}, 1.0f, {1.0f, 1.0f}, 9.0f, {5.0f, 1.0f});
    classifier_fixture f;
    ai::learn_prototypes(f.c.first_bank, ai::som_bank::first, t.e, full_vector<4>({1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(f.c.first_bank.prototypes[0].sum, 0.64f);
    EXPECT_EQ(f.c.first_bank.prototypes[0].weight, 0.8f);

    // A prototype {1, 2} that has a weight, a = 0.5, L0 with influence sum 2: q = 2.5,
    // D.sum = (2 + 0.2) / (3 - 0.1) = 0.7586207, w' = 2.4, h = (2.4 / 2 - 1) · 1 = 0.2,
    // sum = (0.8 · (0.4 · D.sum - 0.2) + 1) + 0.2 = 1.2827586.
    target_fixture weighted({3.0f, 1.0f}, 2.0f, {1.0f, 1.0f}, 9.0f, {5.0f, 1.0f});
    // Prototype 0 keeps {0.64, 0.8} from the first call, since its activation is now 0; only
    // prototype 2 learns.
    f.c.first_bank.prototypes[2] = {1.0f, 2.0f};
    ai::learn_prototypes(f.c.first_bank, ai::som_bank::first, weighted.e,
                         full_vector<4>({0, 0, 0.5f, 0}));
    EXPECT_NEAR(f.c.first_bank.prototypes[2].sum, 1.2827586f, 2e-6f);
    EXPECT_FLOAT_EQ(f.c.first_bank.prototypes[2].weight, 2.4f);
}

// Every row must leave prototype 0 bit for bit as it was set, rather than write an infinite or NaN
// result.
TEST(PrototypeLearning, APrototypeWhoseCorrectionWouldDivideByZeroIsLeftAsItIs) {
    struct row {
        std::string name;
        ai::som_bank bank;
        cell_value x;
        float influence;
        cell_value prediction;
        cell_value prototype;
    };
    const std::vector<row> rows = {
        {"influence sum 0 in the plain residual",
         ai::som_bank::second,
         {2.0f, 1.0f},
         0.0f,
         {1.0f, 1.0f},
         empty},
        {"influence sum + 1 - a·a / q = 0 in the exact residual",
         ai::som_bank::first,
         {2.0f, 1.0f},
         0.0f,
         {1.0f, 1.0f},
         empty},
        {"q = 0: a target and a prototype without weight",
         ai::som_bank::first,
         {2.0f, 0.0f},
         1.0f,
         {1.0f, 1.0f},
         {0.0f, 0.0f}},
        {"a residual without weight", ai::som_bank::second, empty, 2.0f, {1.0f, 0.0f}, empty},
    };
    for (const row& r : rows) {
        // Both l-predictions get the same influence and prediction, so either bank sees the row's
        // values.
        target_fixture t(r.x, r.influence, r.prediction, r.influence, r.prediction);
        classifier_fixture f;
        // Declared with auto& so one body serves either bank.
        const auto learn_one = [&](auto& bank) {
            bank.prototypes[0] = r.prototype;
            ai::learn_prototypes(bank, r.bank, t.e, full_vector<4>({1, 0, 0, 0}));
            EXPECT_EQ(std::memcmp(&bank.prototypes[0], &r.prototype, sizeof(cell_value)), 0)
                << r.name;
        };
        if (r.bank == ai::som_bank::first) {
            learn_one(f.c.first_bank);
        } else {
            learn_one(f.c.second_bank);
        }
    }

    // Only the prototype whose divisor is zero is skipped: with a = 0.5 the divisor is
    // 0 + 1 - 0.25 / 0.5 = 0.5, D.sum = 2, and the prototype becomes {0.64, 0.4}.
    target_fixture t({2.0f, 1.0f}, 0.0f, {1.0f, 1.0f}, 0.0f, {1.0f, 1.0f});
    classifier_fixture f;
    ai::learn_prototypes(f.c.first_bank, ai::som_bank::first, t.e, full_vector<4>({1, 0.5f, 0, 0}));
    EXPECT_EQ(f.c.first_bank.prototypes[0].sum, 0.0f);
    EXPECT_EQ(f.c.first_bank.prototypes[0].weight, FLT_MIN);
    EXPECT_FLOAT_EQ(f.c.first_bank.prototypes[1].sum, 0.64f);
    EXPECT_EQ(f.c.first_bank.prototypes[1].weight, 0.4f);
}

// The weights start at 0 and move half the way to a on each call: 0.5 · a first, then 0.5 + 0.5 ·
// (1 - 0.5) = 0.75 for lane 0. The -1 lane moves its weight to -0.5, yet prototype 3 keeps weight
// FLT_MIN in both banks.
TEST(DualLearning, BothBanksLearnAndTheActivationWeightsMoveHalfwayTowardsTheActivations) {
    target_fixture t({2.0f, 1.0f}, 1.0f, {1.0f, 1.0f}, 2.0f, {1.0f, 1.0f});
    classifier_fixture f;
    const vec<4> a = full_vector<4>({1, 0.5f, 0, -1});
    ai::learn(f.c, t.e, a);

    // First bank, rule 0: {0.64, 0.8}; with a = 0.5, q = 0.5, D.sum = 1 / 1.5, w' = 0.4.
    EXPECT_FLOAT_EQ(f.c.first_bank.prototypes[0].sum, 0.64f);
    EXPECT_EQ(f.c.first_bank.prototypes[0].weight, 0.8f);
    // With a = 0.5 the first-bank sum is 0.8 · 0.4 / 1.5, i.e. D.sum = 1 / 1.5 = 0.667 scaled by
    // the same 0.8 · a factor that turns rule 0's 1 into 0.8.
    EXPECT_FLOAT_EQ(f.c.first_bank.prototypes[1].sum, 0.8f * 0.4f / 1.5f);
    EXPECT_EQ(f.c.first_bank.prototypes[1].weight, 0.4f);
    // Second bank, rule 1: D.sum = 1 / 2.
    EXPECT_EQ(f.c.second_bank.prototypes[0].sum, 0.4f);
    EXPECT_EQ(f.c.second_bank.prototypes[0].weight, 1.0f);
    EXPECT_FLOAT_EQ(f.c.second_bank.prototypes[1].sum, 0.2f);
    EXPECT_EQ(f.c.second_bank.prototypes[1].weight, 0.5f);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(f.c.first_bank.prototypes[i].weight, FLT_MIN) << i;
        EXPECT_EQ(f.c.second_bank.prototypes[i].weight, FLT_MIN) << i;
    }
    EXPECT_TRUE(same_lanes_or_both_nan(f.c.activation_weights, {0.5f, 0.25f, 0.0f, -0.5f}));

    ai::learn(f.c, t.e, a);
    EXPECT_TRUE(same_lanes_or_both_nan(f.c.activation_weights, {0.75f, 0.375f, 0.0f, -0.75f}));
}

// The bank counts are set to 1, yet lane 31 learns in both banks and in the activation weights;
// the learning leaves the counts unchanged.
TEST(DualLearning, AThirtyTwoPrototypeClassifierLearnsEveryPrototypeWhateverItsCount) {
    target_fixture t({2.0f, 1.0f}, 1.0f, {1.0f, 1.0f}, 2.0f, {1.0f, 1.0f});
    pipelines::output_classifier<11> c;
    c.init();
    c.first_bank.count = 1;
    c.second_bank.count = 1;
    // Filled in full by the loop, so no lane's starting value is taken for granted; only lane 31
    // is active.
    vec<32> a;
    for (int i = 0; i < 32; ++i) {
        a[i] = 0.0f;
    }
    a[31] = 1.0f;
    ai::learn(c, t.e, a);
    EXPECT_FLOAT_EQ(c.first_bank.prototypes[31].sum, 0.64f);
    EXPECT_EQ(c.second_bank.prototypes[31].sum, 0.4f);
    EXPECT_EQ(c.activation_weights[31], 0.5f);
    EXPECT_EQ(c.first_bank.prototypes[0].weight, FLT_MIN);
    EXPECT_EQ(c.activation_weights[0], 0.0f);
    EXPECT_EQ(c.first_bank.count, 1);
}

}  // namespace
