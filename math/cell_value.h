// The value type of the net: a weighted sum together with the weight behind it.
//
// Every cell, ring slot, prototype and prediction accumulator holds its values as cell values,
// so that each value also carries how certain it is. The value of a cell value is sum / weight.
// The weight FLT_MIN marks a cell value that holds nothing yet (the empty value {0, FLT_MIN});
// a cell value has a value only when its weight is greater than FLT_MIN.
//
// All arithmetic is single precision, every intermediate rounded to float, in the order written
// below: the bits of the results are part of the net's behaviour (saved nets, predictions).
// Nothing here checks its inputs: a weight of 0 gives the IEEE quotient (infinity or NaN), and
// NaN and infinity propagate.
//
// Thread safety: a plain value; callers synchronise access to shared cell values.
#pragma once

#include <cfloat>
#include <type_traits>

namespace ai {

struct cell_value {
    float sum;     // value × weight
    float weight;  // the certainty of the value; FLT_MIN = no value

    // The empty value {0.0, FLT_MIN}.
    constexpr cell_value() : sum(0.0f), weight(FLT_MIN) {}
    constexpr cell_value(float sum_, float weight_) : sum(sum_), weight(weight_) {}

    // True when the weight is greater than FLT_MIN (an ordered test: FLT_MIN, less, or NaN
    // means no value).
    bool has_value() const { return weight > FLT_MIN; }

    // this := cell_value_blend(p, this, x): the value grows by x·v(p), the weight by x·w(p).
    void accumulate(const cell_value& p, float x);
};

static_assert(sizeof(cell_value) == 8);
static_assert(std::is_standard_layout_v<cell_value>);
static_assert(std::is_trivially_copyable_v<cell_value>);

// The empty value, for readers that have no field of their own to return.
inline constexpr cell_value empty_cell_value{};

// sum / weight, one correctly rounded single-precision division, unguarded.
inline float cell_value_ratio(const float* sum, const float* weight) {
    return *sum / *weight;
}

// The value of a cell value: the same division as above.
inline float cell_value_ratio(const cell_value& c) {
    return cell_value_ratio(&c.sum, &c.weight);
}

namespace detail {

// The smaller weight; the second on equality or when the comparison is unordered.
inline float smaller_weight(float a, float b) {
    return a < b ? a : b;
}

}  // namespace detail

// a + b. An operand whose weight is exactly 0.0 (either sign) counts as absent: the result is
// then the other operand. Otherwise the weight is the smaller weight w and the sum is
// (v(a) + v(b)) × w, so an empty operand (weight FLT_MIN) makes the result empty.
inline cell_value cell_value_add(const cell_value& a, const cell_value& b) {
    if (a.weight == 0.0f) {
        return b;
    }
    if (b.weight == 0.0f) {
        return a;
    }
    const float w = detail::smaller_weight(a.weight, b.weight);
    const float sum = (cell_value_ratio(a) + cell_value_ratio(b)) * w;
    return cell_value(sum, w);
}

// a − b. An operand without a value (weight ≤ FLT_MIN, NaN not included) counts as absent:
// empty − b = {−b.sum, b.weight}, a − empty = a. Otherwise the weight is the smaller weight w
// and the sum is (v(a) − v(b)) × w.
inline cell_value cell_value_subtract(const cell_value& a, const cell_value& b) {
    if (a.weight <= FLT_MIN) {
        return cell_value(-0.0f - b.sum, b.weight);
    }
    if (b.weight <= FLT_MIN) {
        return a;
    }
    const float w = detail::smaller_weight(a.weight, b.weight);
    const float sum = (cell_value_ratio(a) - cell_value_ratio(b)) * w;
    return cell_value(sum, w);
}

// b + a·x: weight a.weight·x + b.weight, value v(b) + x·v(a) (the values add up, they are not
// averaged). Empty operands take part like any other. When total is given, *total grows by x
// after the result is formed.
inline cell_value cell_value_blend(const cell_value& a, const cell_value& b, float x,
                                   float* total = nullptr) {
    const float w = a.weight * x + b.weight;
    const float scaled = cell_value_ratio(a) * x;
    const float sum = (cell_value_ratio(b) + scaled) * w;
    if (total != nullptr) {
        *total = *total + x;
    }
    return cell_value(sum, w);
}

inline void cell_value::accumulate(const cell_value& p, float x) {
    const cell_value blended = cell_value_blend(p, *this, x);
    *this = blended;
}

// The change between two successive values: *holder[0] := p[0] − p[1] (current minus the
// previous value stored right after it).
// REQUIRES: p points at two adjacent cell values; holder's first word is the target's address.
inline void cell_value_change(const cell_value* p, cell_value* const* holder) {
    const cell_value change = cell_value_subtract(p[0], p[1]);
    **holder = change;
}

}  // namespace ai
