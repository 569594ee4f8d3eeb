// Test fixtures of the element records: a record constructed over bytes that hold a pattern, so
// that a test sees which fields the constructor writes, and rows that put the fields of a record
// side by side with the values a table expects, compared bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "math/cell_value.h"

namespace records_test {

// The pattern that fills a record's bytes before it is constructed or initialised.
inline constexpr unsigned char pattern_byte = 0xA5;

// A T constructed (default-initialised) over pattern bytes. The test owns what T's lists hold.
template <class T>
struct on_pattern {
    alignas(T) unsigned char bytes[sizeof(T)];
    T* record;

    on_pattern() {
        std::memset(bytes, pattern_byte, sizeof bytes);
        record = ::new (static_cast<void*>(bytes)) T;
    }
    ~on_pattern() { record->~T(); }
    on_pattern(const on_pattern&) = delete;
    on_pattern& operator=(const on_pattern&) = delete;

    T& operator*() { return *record; }
    T* operator->() { return record; }
};

// Overwrites every byte of a record that holds no list items with the pattern, so that a
// following init must write every field it is meant to.
template <class T>
void scribble(T& record) {
    std::memset(static_cast<void*>(&record), pattern_byte, sizeof(T));
}

// One 32-bit word of a record beside the word a table expects.
struct word_row {
    std::string field;
    uint32_t actual;
    uint32_t expected;
};

inline uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// The rows of a record, built field by field.
struct rows {
    std::vector<word_row> list;

    rows& value(const std::string& field, const ai::cell_value& actual,
                const ai::cell_value& expected) {
        list.push_back({field + ".sum", bits(actual.sum), bits(expected.sum)});
        list.push_back({field + ".weight", bits(actual.weight), bits(expected.weight)});
        return *this;
    }
    rows& number(const std::string& field, float actual, float expected) {
        list.push_back({field, bits(actual), bits(expected)});
        return *this;
    }
    rows& word(const std::string& field, int64_t actual, int64_t expected) {
        list.push_back({field, static_cast<uint32_t>(actual), static_cast<uint32_t>(expected)});
        return *this;
    }
    rows& pointer(const std::string& field, const void* actual, const void* expected) {
        list.push_back({field, actual == expected ? 1u : 0u, 1u});
        return *this;
    }
};

// Every row's actual word equals its expected word.
inline void expect_rows(const rows& table, const std::string& state) {
    for (const word_row& row : table.list) {
        EXPECT_EQ(row.actual, row.expected) << state << ": " << row.field;
    }
}

inline const ai::cell_value empty{0.0f, FLT_MIN};

// A list header with no items and no cached item.
template <class L>
void header_rows(rows& table, const std::string& field, const L& list) {
    table.word(field + ".count", list.count, 0)
        .pointer(field + ".head", list.head, nullptr)
        .pointer(field + ".tail", list.tail, nullptr)
        .word(field + ".cached_index", list.cached_index, -1);
}

}  // namespace records_test
