// The record side of the predicting walks: the walk over a classifier list, the futureline
// element of a line number, and the selection of an echoline list by step mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/records/element_records.h"

namespace {

// On an empty list the walk invokes the callback no times.
TEST(ClassifierListWalk, AnEmptyListCallsNothing) {
    pipelines::classifier_list<5> list;
    int calls = 0;
    ai::add_to_predictions(list, [&](auto&, auto&) { ++calls; });
    EXPECT_EQ(calls, 0);

    // A kept empty tail holds no classifier either.
    pipelines::futureline_element<13> target;
    list.emplace_back_locked(&target);
    list.pop_back(true, false);
    // The emptied item stays allocated, so head is not null. The walk must therefore go by the
    // fill count and not by head alone.
    ASSERT_NE(list.head, nullptr);
    ai::add_to_predictions(list, [&](auto&, auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
    list.pop_back(true, true);  // frees the kept empty tail
    EXPECT_EQ(list.head, nullptr);
}

TEST(ClassifierListWalk, VisitsEveryClassifierOnceInListOrderAcrossItemsWithItsTarget) {
    pipelines::classifier_list<5> list;
    pipelines::futureline_element<13> targets[2];
    // 74 classifiers, with 73 fitting in one item, fill the head and spill one into a second item.
    // Element i lands in head slot i for i < 73, and element 73 lands in tail slot 0 with target
    // targets[1].
    for (int i = 0; i < 74; ++i) {
        list.emplace_back_locked(&targets[i % 2]);
    }
    // count counts items, not classifiers.
    ASSERT_EQ(list.count, 2);
    std::vector<std::pair<const void*, const void*>> visited;
    ai::add_to_predictions(
        list, [&](auto& classifier, auto& target) { visited.emplace_back(&classifier, &target); });
    ASSERT_EQ(visited.size(), 74u);
    for (int i = 0; i < 73; ++i) {
        EXPECT_EQ(visited[i].first, &list.head->segment.elements[i]) << i;
        EXPECT_EQ(visited[i].second, &targets[i % 2]) << i;
    }
    EXPECT_EQ(visited[73].first, &list.tail->segment.elements[0]);
    EXPECT_EQ(visited[73].second, &targets[1]);
    // clear_counted frees both items, which the list does not do on its own here.
    linked_list::clear_counted(list);
}

TEST(ClassifierListWalk, AClassifierWithoutATargetIsSkippedAndNeverDereferenced) {
    pipelines::classifier_list<12> list;
    pipelines::futureline_element<1> target;
    // The null targets at slots 0 and 2 surround the one real target. The callback writes through
    // t, so a null reaching it would be dereferenced.
    list.emplace_back_locked(nullptr);
    list.emplace_back_locked(&target);
    list.emplace_back_locked(nullptr);
    std::vector<const void*> visited;
    ai::add_to_predictions(list, [&](auto& classifier, auto& t) {
        visited.push_back(&classifier);
        t.claimed = 1;
    });
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0], list.at(1));
    EXPECT_EQ(target.claimed, 1);

    int calls = 0;
    // predict_with_line on the classifier at slot 0, whose target is null, does not call the
    // callback.
    ai::predict_with_line(*list.at(0), [&](auto&, auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
    linked_list::clear_counted(list);
}

TEST(CurrentLineElement, GivesElementPOfTheFuturelineListOrNullWhenThereIsNone) {
    pipelines::operants_root operants;
    pipelines::inputs_root inputs;
    // Each root list gets one cell. After resize_indexed, that cell's futureline list has 4
    // elements whose index equals their position.
    linked_list::resize_indexed(operants, 1);
    linked_list::resize_indexed(inputs, 1);
    pipelines::operant_cell& operant = *operants.at(0);
    pipelines::input_cell& input = *inputs.at(0);

    // Positions 0 to 3 return element p with index p on both the operant cell and the input cell.
    for (int32_t p = 0; p < 4; ++p) {
        auto* e = ai::current_line_element(operant, p);
        ASSERT_NE(e, nullptr) << p;
        EXPECT_EQ(e, operant.echoline_container.futurelines.at(p)) << p;
        EXPECT_EQ(e->index, p) << p;
        auto* f = ai::current_line_element(input, p);
        ASSERT_NE(f, nullptr) << p;
        EXPECT_EQ(f->index, p) << p;
    }
    // Positions on either side of the range give null instead of a stray element.
    for (int32_t p : {-1, 4, 18}) {
        EXPECT_EQ(ai::current_line_element(operant, p), nullptr) << p;
    }

    // A cell whose futureline list has no items.
    pipelines::operant_cell bare;
    // Unlike the cells made by resize_indexed above, a cell constructed directly has no futureline
    // items, so even position 0 gives null.
    EXPECT_EQ(ai::current_line_element(bare, 0), nullptr);

    linked_list::clear_counted(operants);
    linked_list::clear_counted(inputs);
}

TEST(SelectEcholineByMode, EachKindStoresOnlyInItsModesAndLeavesTheCallersChoiceOtherwise) {
    pipelines::echoline_structure<3> s;  // only the lists' addresses are used
    auto& lines = s.lines;
    using lane_list = pipelines::output_line<3>;
    using shared_list = pipelines::operant_output_line<3>;
    lane_list callers_lane;
    shared_list callers_shared;

    struct row {
        int32_t mode;
        bool lane;    // the lane kind stores output line 2
        bool shared;  // the shared kind stores the operant output line
    };
    // The lane kind stores only in mode 2, and the shared kind only in modes 0 and 3. Modes -1, 1
    // and 7 store nothing, so the caller's pointer stays as it was.
    const std::vector<row> rows = {
        {-1, false, false}, {0, false, true}, {1, false, false},
        {2, true, false},   {3, false, true}, {7, false, false},
    };
    for (const row& r : rows) {
        lane_list* lane = &callers_lane;
        // The lane kind takes line number 2 and the array of output lines, so in mode 2 it points
        // at output_lines[2].
        ai::select_echoline_by_mode(ai::lane_echoline, r.mode, 2, lines.output_lines, &lane);
        EXPECT_EQ(lane, r.lane ? &lines.output_lines[2] : &callers_lane) << r.mode;

        shared_list* shared = &callers_shared;
        ai::select_echoline_by_mode(ai::shared_echoline, r.mode, lines.operant_output_line,
                                    &shared);
        EXPECT_EQ(shared, r.shared ? &lines.operant_output_line : &callers_shared) << r.mode;

        // The fixed kind starts from null and is set in every mode, including the out-of-range
        // ones.
        shared_list* fixed = nullptr;
        ai::select_echoline_by_mode(ai::fixed_echoline, r.mode, lines.operant_output_line, &fixed);
        EXPECT_EQ(fixed, &lines.operant_output_line) << r.mode;
    }
}

}  // namespace
