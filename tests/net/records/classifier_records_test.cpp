// The classifier and splitter records: the two starting forms of a prototype bank to the bit,
// the output classifiers' constructed and empty states, a classifier segment in which only the
// appended slot is initialised, and the splitters' lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace classifier_records_test {
namespace {

using namespace pipelines;
using records_test::bits;
using records_test::empty;
using records_test::expect_rows;
using records_test::on_pattern;
using records_test::rows;

// The spread prototypes: i × c in float arithmetic, c the float nearest to 1 / (N − 1). At
// indices 3 and 6 of eight they differ from the quotients i / 7 in the last bit.
constexpr uint32_t spread4[] = {0x00000000, 0x3eaaaaab, 0x3f2aaaab, 0x3f800000};
constexpr uint32_t spread8[] = {0x00000000, 0x3e124925, 0x3e924925, 0x3edb6db8,
                                0x3f124925, 0x3f36db6e, 0x3f5b6db8, 0x3f800000};

// Each prototype's sum is compared by its bit pattern, so a difference in the last bit fails. Each
// weight must be 1, and all the mismatches are reported together under one label.
template <class Bank, std::size_t N>
void expect_spread(const Bank& bank, const uint32_t (&expected)[N]) {
    rows table;
    table.word("count", bank.count, static_cast<int32_t>(N));
    for (std::size_t i = 0; i < N; ++i) {
        table.word("prototype " + std::to_string(i) + ".sum", bits(bank.prototypes[i].sum),
                   expected[i]);
        table.number("prototype " + std::to_string(i) + ".weight", bank.prototypes[i].weight, 1.0f);
    }
    expect_rows(table, "spread");
}

// The table lengths set the bank sizes: 4 prototypes for pipeline 3 and 8 for pipeline 2.
TEST(PrototypeBank, InputClassifiersStartSpreadFromZeroToExactlyOne) {
    on_pattern<input_classifier<3>> output_cell_classifier;
    output_cell_classifier->init_prototypes();
    expect_spread(*output_cell_classifier, spread4);

    on_pattern<input_classifier<2>> input_cell_classifier;
    input_cell_classifier->init_prototypes();
    expect_spread(*input_cell_classifier, spread8);
    // These two checks fail if the init divides i by 7 instead of multiplying by the rounded step.
    EXPECT_NE(input_cell_classifier->prototypes[3].sum, 3.0f / 7.0f);
    EXPECT_NE(input_cell_classifier->prototypes[6].sum, 6.0f / 7.0f);
}

// A constructed input classifier holds only empty prototypes, and its ring and operant line
// headers hold no items.
TEST(InputClassifier, ConstructsWithEmptyPrototypesAndNoEcholineLists) {
    on_pattern<input_classifier<2>> c;
    rows table;
    for (int i = 0; i < 8; ++i) {
        table.value("prototype " + std::to_string(i), c->prototypes[i], empty);
    }
    records_test::header_rows(table, "ring", c->echolines.ring);
    records_test::header_rows(table, "operant_line 3", c->echolines.lines.operant_lines[3]);
    expect_rows(table, "constructed");
}

// An output classifier's fields against its state: constructed (count 0) or empty (count N).
template <int P>
rows classifier_rows(const output_classifier<P>& c, int32_t count) {
    // The count argument is the only difference between the two states. Every prototype is empty,
    // every weight is 0 and the target is null in both.
    constexpr int n = side_prototypes<P>;
    rows table;
    for (int i = 0; i < n; ++i) {
        table.value("first " + std::to_string(i), c.first_bank.prototypes[i], empty)
            .value("second " + std::to_string(i), c.second_bank.prototypes[i], empty);
    }
    table.word("first.count", c.first_bank.count, count)
        .word("second.count", c.second_bank.count, count);
    for (int i = 0; i < n; ++i) {
        table.number("weight " + std::to_string(i), c.activation_weights[i], 0.0f);
    }
    table.pointer("target", c.target, nullptr);
    return table;
}

template <int P>
void check_output_classifier() {
    // The constructed state has count 0. The object is scribbled before the init, so the empty
    // rows pass only if the init sets each of these fields itself, with both counts at the bank
    // size.
    on_pattern<output_classifier<P>> c;
    expect_rows(classifier_rows<P>(*c, 0), "constructed");
    records_test::scribble(*c);
    c->init();
    expect_rows(classifier_rows<P>(*c, side_prototypes<P>), "empty");
}

// All four classifier pipelines are checked.
TEST(OutputClassifier, ConstructsAndInitsToEmptyBanksZeroWeightsAndNoTarget) {
    check_output_classifier<5>();
    check_output_classifier<6>();
    check_output_classifier<11>();
    check_output_classifier<12>();
}

TEST(OutputClassifier, CopyAssignmentCopiesBanksWeightsAndTheTargetAddress) {
    auto* a = new output_classifier<11>();
    a->init();
    // Slots 31 and 30 are the last of pipeline 11's 32 prototypes.
    a->first_bank.prototypes[31] = {0.5f, 2.0f};
    a->second_bank.count = 7;
    a->activation_weights[30] = 0.25f;
    auto* target = new futureline_element<13>();
    a->target = target;
    auto* b = new output_classifier<11>();
    *b = *a;
    EXPECT_EQ(b->first_bank.prototypes[31].weight, 2.0f);
    EXPECT_EQ(b->second_bank.count, 7);
    EXPECT_EQ(b->activation_weights[30], 0.25f);
    // Only the target's address is copied: b points at the same element that a does.
    EXPECT_EQ(b->target, target);
    delete target;
    delete a;
    delete b;
}

template <int P>
void check_one_append(int capacity) {
    classifier_list<P> list;
    // The first append on an empty list creates one item, and the new classifier lands in its slot
    // 0.
    auto* appended = list.emplace_back();
    ASSERT_EQ(list.count, 1);
    auto& segment = list.head->segment;
    EXPECT_EQ(appended, &segment.elements[0]);
    EXPECT_EQ(appended->first_bank.count, side_prototypes<P>);
    // The other slots stay in their constructed state, with count 0 and no target. Their
    // prototypes already carry weight FLT_MIN.
    for (int k = 1; k < capacity; ++k) {
        EXPECT_EQ(segment.elements[k].first_bank.count, 0) << "slot " << k;
        EXPECT_EQ(segment.elements[k].target, nullptr) << "slot " << k;
        EXPECT_EQ(segment.elements[k].second_bank.prototypes[0].weight, FLT_MIN) << "slot " << k;
    }
    linked_list::clear_counted(list);
    EXPECT_EQ(list.head, nullptr);
}

TEST(ClassifierList, ASegmentConstructsAllSlotsButInitialisesOnlyTheAppendedOne) {
    // Pipeline 5 holds 73 classifiers per segment and pipeline 12 holds 12.
    check_one_append<5>(73);
    check_one_append<12>(12);
}

TEST(Splitter, InitListsEmptiesBothSidesAndFreeListsReleasesEveryClassifier) {
    // The count of live blocks must return to its starting value, so every item the lists allocate
    // is released by free_lists.
    const int64_t before = live_block_count();
    auto* s = new assoc_splitter();
    // The cached index is set to 4 so that the header check shows init_lists resetting it.
    s->operants_side.classifiers.cached_index = 4;
    s->init_lists();
    {
        rows table;
        records_test::header_rows(table, "operants", s->operants_side.classifiers);
        records_test::header_rows(table, "inputs", s->inputs_side.classifiers);
        expect_rows(table, "initialised");
    }

    for (int k = 0; k < 13; ++k) {  // two items of 12
        s->operants_side.classifiers.emplace_back();
    }
    s->inputs_side.classifiers.emplace_back();
    s->free_lists();
    EXPECT_EQ(s->operants_side.classifiers.head, nullptr);
    EXPECT_EQ(s->inputs_side.classifiers.head, nullptr);
    // A second release on lists that are already empty must free nothing.
    s->free_lists();  // nothing left
    // After a release the lists can be initialised and used again.
    s->init_lists();
    s->inputs_side.classifiers.emplace_back();
    s->free_lists();
    delete s;
    EXPECT_EQ(live_block_count(), before);
}

// Only the input-line splitter has no lists to initialise or release.
static_assert(!input_line_splitter::has_lists);
static_assert(output_line_splitter::has_lists && assoc_splitter::has_lists);

// Neither the init nor the release of an input-line splitter changes the count of live blocks.
TEST(Splitter, InputLineSplitterInitialisesAndReleasesWithoutMemory) {
    const int64_t before = live_block_count();
    input_line_splitter s;
    s.init_lists();
    EXPECT_EQ(live_block_count(), before);
    s.free_lists();
    EXPECT_EQ(live_block_count(), before);
}

}  // namespace
}  // namespace classifier_records_test
