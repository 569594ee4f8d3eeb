// The save bodies of the chart records, for an archive of the net file's kind. The records have
// no load form: an archive can write them and never read them.
//
// A point archives its integer field, its value, its correlation point, flag bytes 1, 3 and 4,
// its second and third values and flag byte 5; the two further values, the further value, the
// value list and flag bytes 2 and 6 are not archived. A vector is its element count and then each
// element as an object of its class; a string its length as a uint32 and its characters.
// `ai::CHART_DATA_STRUCT_A` has its body, but no archive has a serializer for that record, so no
// archive can reach it.
//
// Thread safety: the calling thread's archive only.
#pragma once

#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "persistence/archive_parts.h"
#include "persistence/chart_records.h"

namespace boost::serialization {

template <class Archive>
void save(Archive& ar, const ai::corr_point& point, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, point.first);
    persistence::part(ar, point.second);
}

template <class Archive>
void save(Archive& ar, const ai::CHART_DATA_POINT& point, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    raw(ar, point.integer_field);
    part(ar, point.value);
    part(ar, point.correlation);
    raw(ar, point.flag_byte_1);
    raw(ar, point.flag_byte_3);
    raw(ar, point.flag_byte_4);
    part(ar, point.second_value);
    part(ar, point.third_value);
    raw(ar, point.flag_byte_5);
}

template <class Archive>
void save(Archive& ar, const ai::CHART_LINE_STRUCT& line, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, line.rows);
}

template <class Archive>
void save(Archive& ar, const ai::CHART_DATA_STRUCT& chart, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    part(ar, chart.lines);
    ar& chart.name;
    for (const int32_t& number : chart.numbers) {
        raw(ar, number);
    }
}

// Unreachable through an archive (see above).
template <class Archive>
void save(Archive& ar, const ai::CHART_DATA_STRUCT_A& charts, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    part(ar, charts.charts);
    for (const int32_t& number : charts.numbers) {
        raw(ar, number);
    }
}

}  // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(ai::corr_point)
BOOST_SERIALIZATION_SPLIT_FREE(ai::CHART_DATA_POINT)
BOOST_SERIALIZATION_SPLIT_FREE(ai::CHART_LINE_STRUCT)
BOOST_SERIALIZATION_SPLIT_FREE(ai::CHART_DATA_STRUCT)
