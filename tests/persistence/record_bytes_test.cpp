// Single records in an archive of the net file's kind, byte for byte as the format lays them out,
// and read back: fixed arrays against their capacity, the archived order of l-prediction states,
// energy tables and energy levels (whose level is not archived), and the chart records.
#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>

#include <cfloat>
#include <sstream>
#include <string>

#include "persistence/chart_record_serialization.h"
#include "persistence/net_archive.h"
#include "persistence/record_serialization.h"
#include "tests/persistence/archive_bytes.h"

namespace {

using persistence_test::archive_bytes;

template <class T>
std::string save_one(const T& record) {
    std::ostringstream out;
    {
        persistence::net_oarchive ar(out);
        persistence::part(ar, const_cast<T&>(record));
    }
    return out.str();
}

// Loads one record from the bytes; the objects the load creates are handed over to the record.
template <class T>
void load_one(const std::string& bytes, T& record) {
    std::istringstream in(bytes);
    persistence::net_iarchive ar(in);
    persistence::part(ar, record);
    ar.commit_load();
}

using prototypes8 = type_array::T_A<8, ai::cell_value>;

// The array's classes (T_A, then its plain-array base), a count, and that many cell values.
archive_bytes prototypes_file(uint32_t count) {
    archive_bytes b;
    b.header().class_info(false).class_info(false).u32(count);
    for (uint32_t k = 0; k < count; ++k) {
        if (k == 0) {
            b.class_info(false);  // cell_value, before its first object
        }
        b.f32(static_cast<float>(k + 1)).f32(1.0f);
    }
    return b;
}

TEST(FixedArrays, ACountAboveTheCapacityFailsAndASmallerCountLoadsThatMany) {
    prototypes8 array;
    try {
        load_one(prototypes_file(9).str(), array);
        FAIL() << "a count of 9 loaded into 8 elements";
    } catch (const boost::archive::archive_exception& e) {
        EXPECT_EQ(e.code, boost::archive::archive_exception::array_size_too_short);
    }

    prototypes8 three;
    load_one(prototypes_file(3).str(), three);
    for (int k = 0; k < 8; ++k) {
        const ai::cell_value expected =
            k < 3 ? ai::cell_value(static_cast<float>(k + 1), 1.0f) : ai::cell_value();
        EXPECT_EQ(three[k].sum, expected.sum) << k;
        EXPECT_EQ(three[k].weight, expected.weight) << k;
    }

    archive_bytes constructed;
    constructed.header().class_info(false).class_info(false).u32(8).class_info(false);
    for (int k = 0; k < 8; ++k) {
        constructed.empty_value();
    }
    EXPECT_EQ(save_one(prototypes8()), constructed.str());
}

TEST(RecordBytes, AnLPredictionStateIsItsPredictionThenItsSumThenItsCount) {
    ai::l_prediction_state_struct_templ<ai::cell_value, 0> state;
    state.influence_sum = 1.5f;
    state.prediction = ai::cell_value(2.0f, 1.0f);
    state.contribution_count = 3.0f;
    archive_bytes b;
    // the state, its empty base, the cell value: classes, then 2.0, 1.0, 1.5, 3.0
    b.header().class_info(false).class_info(false).class_info(false);
    b.f32(2.0f).f32(1.0f).f32(1.5f).f32(3.0f);
    EXPECT_EQ(save_one(state), b.str());

    ai::l_prediction_state_struct_templ<ai::cell_value, 0> loaded;
    load_one(b.str(), loaded);
    EXPECT_EQ(loaded.influence_sum, 1.5f);
    EXPECT_EQ(loaded.prediction.sum, 2.0f);
    EXPECT_EQ(loaded.prediction.weight, 1.0f);
    EXPECT_EQ(loaded.contribution_count, 3.0f);
}

TEST(RecordBytes, AnEnergyTableIsItsLevelsThenCountLowestCurrentAndBestKey) {
    ai::operant_input_energy_levels_struct table;
    table.values_per_level = 5;
    table.lowest_level = -1.0f;
    table.best_key = 0.25f;
    table.current_level = 0.5f;
    archive_bytes b;
    // table, levels list, list header; count 0, null head, null tail
    b.header().class_info(false).class_info(false).class_info(false);
    b.i32(0).null_pointer().null_pointer();
    b.i32(5).f32(-1.0f).f32(0.5f).f32(0.25f);
    EXPECT_EQ(save_one(table), b.str());

    ai::operant_input_energy_levels_struct loaded;
    load_one(b.str(), loaded);
    EXPECT_EQ(loaded.values_per_level, 5);
    EXPECT_EQ(loaded.lowest_level, -1.0f);
    EXPECT_EQ(loaded.current_level, 0.5f);
    EXPECT_EQ(loaded.best_key, 0.25f);
    EXPECT_EQ(loaded.levels.head, nullptr);
}

TEST(RecordBytes, AnEnergyLevelIsItsValuesThenItsKeyWithoutItsLevel) {
    ai::operant_input_energy_level_struct level;
    level.key = 0.75f;
    level.level = 2.0f;
    level.set_value_count(2);
    level.values.at(0)->value = 1.0f;
    level.values.at(1)->value = 1.0f;
    archive_bytes b;
    // level (class 0), values list (1), header (2): one item, class 3, tracked, object 0
    b.header().class_info(false).class_info(false).class_info(false).i32(1);
    b.new_class_pointer(3, 0);
    // the item's segment (class 4): two values (class 5), then a null next
    b.class_info(false).i32(2).class_info(false).f32(1.0f).f32(1.0f).null_pointer();
    // the tail: a reference to object 0 of class 3
    b.i16(3).u32(0);
    b.f32(0.75f);
    EXPECT_EQ(save_one(level), b.str());
    level.release();

    // The load does not touch the level: an entry of a loaded net keeps the 0.0 of its
    // construction (the round trip checks that), this one the 9.0 it held.
    ai::operant_input_energy_level_struct loaded;
    loaded.level = 9.0f;
    load_one(b.str(), loaded);
    EXPECT_EQ(loaded.key, 0.75f);
    EXPECT_EQ(loaded.level, 9.0f);
    EXPECT_EQ(loaded.values.cached_index, -1);
    ASSERT_EQ(loaded.values.size(), 2);
    EXPECT_EQ(loaded.values.at(1)->value, 1.0f);
    EXPECT_EQ(loaded.values.head, loaded.values.tail);
    loaded.release();
}

TEST(ChartRecords, ADefaultPointIsWrittenInItsArchivedOrder) {
    archive_bytes b;
    b.header().class_info(false).i32(-1);
    b.class_info(false).empty_value();                // value (first cell value)
    b.class_info(false).empty_value().empty_value();  // correlation point
    b.u8(0).u8(0).u8(0);                              // flag bytes 1, 3, 4
    b.empty_value().empty_value();                    // second and third values
    b.u8(0);                                          // flag byte 5
    EXPECT_EQ(save_one(ai::CHART_DATA_POINT()), b.str());
}

TEST(ChartRecords, ChartsAndLinesAreCountsNamesAndNumbers) {
    ai::CHART_DATA_STRUCT chart;
    chart.name = "net";
    chart.numbers[0] = 1;
    chart.numbers[3] = -4;
    archive_bytes b;
    // the chart, its vector of lines with count 0, the name's length and characters, 4 numbers
    b.header().class_info(false).class_info(false).u32(0);
    b.u32(3).text("net").i32(1).i32(0).i32(0).i32(-4);
    EXPECT_EQ(save_one(chart), b.str());

    ai::CHART_LINE_STRUCT line;
    line.rows.resize(3);
    archive_bytes l;
    // the line, its vector of rows (3), each row a vector object (class once) with count 0
    l.header().class_info(false).class_info(false).u32(3);
    l.class_info(false).u32(0).u32(0).u32(0);
    EXPECT_EQ(save_one(line), l.str());
}

}  // namespace
