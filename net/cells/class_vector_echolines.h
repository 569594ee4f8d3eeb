// Class-vector echolines: the memory of an input classifier's recent class vectors, and the
// lines of windowed class means over it, which tell which classes a cell was in at increasing
// delays.
//
// The records (net/records/echoline_structure.h), L = 4 lanes (the input classifier of every
// output cell, pipeline 3) or 8 lanes (of every input cell's inner input, pipeline 2):
// - the class ring `ai::delay_echoline_innercell_a` (`ring`): N class vectors (33 as built, all
//   zero) and the write position, -1 after the init and every reset, else in [0, N). Storing and
//   advancing are separate: the robot-step pass advances (push_class_vector), the classify pass
//   stores at the current position as often as it runs (write_class_vector);
// - the lines `ai::operant_echoline_outputcells` (`lines`): the line mode `outputcells_state`;
//   `output_lines` 0 to 3, the class-vector lines, whose windows the association cells read;
//   `operant_output_line`, the operant line; `operant_lines` 0 to 3, whose elements carry the
//   output classifiers and take their class vectors from either of the former (the line mode
//   records which). Every line holds 4 elements.
//
// Windows, with p the position after the latest advance and offset t the entry t places before
// p (entry p itself is where the classify pass stores until the next advance, and no line update
// reads it):
//   operant output line: element 0 the class vector written last; element j >= 1 the mean of
//     offsets 2^j - 1 .. 2^(j+1) - 2 (1..2, 3..6, 7..14);
//   output line i, n = 2^(i+1) - 1 (1, 3, 7, 15): element j the mean of offsets
//     n + 2^j - 1 .. n + 2^(j+1) - 2 (element 0 offset n). Line 3 reaches back 29 entries.
// The means are kept incrementally: each advance moves every window on by one entry, adding the
// entry that enters it and subtracting the one that leaves it, both divided by the window length
// through the processor's approximate reciprocal (so a mean carries that error, never more than
// a relative 1.5 × 2^-12 per entry).
//
// Nothing allocates but the growth of a history vector; nothing reports. Thread safety: none of
// its own; the net's step runs these in one thread. read_class_history writes nothing into the
// ring, so a redraw may read a ring that the step is not changing at that moment.
#pragma once

#include <cstdint>
#include <vector>

#include "linked_list/list_iterator.h"
#include "math/aligned_array.h"
#include "math/vector_arithmetic.h"
#include "net/cells/echolines.h"
#include "net/records/element_records.h"

namespace ai {

// The class vector of an echoline structure's pipeline: weights_A<4> (3) or weights_A<8> (2).
template <class S>
using class_vector_t = echoline_payload_t<S::pipeline>;

// The index of the first lane of the vector whose float is greater than 0, or -1 when there is
// none (-0.0 and NaN are not greater than 0).
template <int L>
int32_t first_positive_lane(const sse_vector::aligned_array<L, float, 16>& v) {
    for (int32_t i = 0; i < L; ++i) {
        if (v[i] > 0.0f) {
            return i;
        }
    }
    return -1;
}

// With advance set, the write position moves on by one (from N - 1, and from -1, to 0); with
// store set, the class vector is copied into the entry at the write position. A store while the
// position is still -1 (nothing advanced since the init or a reset) lands in entry N - 1, the
// entry that the line updates and the history read as the newest then. A ring without entries is
// left as it is. REQUIRES: -1 <= write position < entry count.
template <class S>
void store_class_vector(delay_echoline_innercell_a<S, 1>& ring, const class_vector_t<S>& v,
                        bool advance, bool store) {
    const int32_t n = ring.size();
    if (n == 0) {
        return;
    }
    if (advance) {
        int32_t p = ring.write_position + 1;
        if (p == n) {
            p = 0;
        }
        ring.write_position = p;
    }
    if (store) {
        v.copy_to(&ring.at(position_back(ring, 0))->value);
    }
}

// Moves the windows of one line on by one ring entry. The entry c starts at position - n (one
// more back with skip_first), taken around the ring. From element 0 (k = 0), or element 1 (k = 1)
// with skip_first, to the line's end: with m = 2^k, element := element + entry[c] / m; c moves
// 2^k entries back; element := element - entry[c] / m; k := k + 1. The divisions multiply by the
// approximate reciprocal of m. The ring is not changed; a ring without entries changes nothing.
// REQUIRES: -1 <= write position < entry count; the line's elements hold the ring's vectors.
template <class Line, class S>
void update_line(Line& line, const delay_echoline_innercell_a<S, 1>& ring, int32_t n,
                 bool skip_first) {
    const int32_t count = ring.size();
    if (count == 0) {
        return;
    }
    const int64_t start = int64_t{ring.write_position} - n - (skip_first ? 1 : 0);
    int32_t c = detail::ring_index(start, count);
    bool at_end = true;
    linked_list::segmented_linked_list_iterator<Line> it(&line, &at_end);
    uint32_t k = 0;
    if (skip_first && !at_end) {
        it.advance(&at_end);
        k = 1;
    }
    for (; !at_end; ++k) {
        auto& element = it.current(false, false)->value;
        const int64_t length = detail::window_length(k);
        const float m = static_cast<float>(length);
        sse_vector::add_divided(element, element, ring.at_uncached(c)->value, m);
        c = detail::ring_index(c - length, count);
        sse_vector::subtract_divided(element, element, ring.at_uncached(c)->value, m);
        it.advance(&at_end);
    }
}

// The class vector as the newest entry of the lines: copied into element 0 of the operant output
// line and into the vector of element 0 of each of the four operant lines. (The association lines
// that those elements carry are not touched.) An empty line is skipped.
template <class S>
void set_first_cells(operant_echoline_outputcells<S, 1>& lines,
                     const echoline_payload_t<S::pipeline>& v) {
    if (lines.operant_output_line.size() > 0) {
        v.copy_to(&lines.operant_output_line.at(0)->value);
    }
    for (auto& line : lines.operant_lines.data) {
        if (line.size() > 0) {
            v.copy_to(&line.at(0)->value);
        }
    }
}

// The robot step's advance of the class memory: the ring's position moves on by one without a
// store (the classify pass stores), then the operant output line's windows move on (n = 0, from
// element 1) and those of output lines 0 to 3 (n = 1, 3, 7, 15, from element 0).
template <class S>
void push_class_vector(operant_delay_echoline_class<S, 1>& structure, const class_vector_t<S>& v) {
    store_class_vector(structure.ring, v, true, false);
    update_line(structure.lines.operant_output_line, structure.ring, 0, true);
    for (int32_t i = 0; i < 4; ++i) {
        update_line(structure.lines.output_lines[i], structure.ring, (int32_t{2} << i) - 1, false);
    }
}

// A classification's class vector written into the memory without advancing: unless skip_store
// is set, stored at the ring's current position (overwriting what an earlier classification of
// the same step stored there); then set as the lines' first cells. The windows, which never read
// the current entry, are unaffected.
template <class S>
void write_class_vector(operant_delay_echoline_class<S, 1>& structure, const class_vector_t<S>& v,
                        bool skip_store) {
    if (!skip_store) {
        store_class_vector(structure.ring, v, false, true);
    }
    set_first_cells(structure.lines, v);
}

// The ring's class history, from the newest entry backwards: history[t] := the first positive
// lane of the entry t places before the write position (the position -1 counting as N - 1), or -1
// when no lane is positive, for t = 0 .. N-1. The vector grows to N entries when it is shorter
// (new entries 0) and never shrinks; entries beyond N keep their content. The ring is not
// written (not even its list's cache).
template <class S>
void read_class_history(const delay_echoline_innercell_a<S, 1>& ring,
                        std::vector<int32_t>& history) {
    const int32_t n = ring.size();
    if (n == 0) {
        return;
    }
    if (history.size() < static_cast<size_t>(n)) {
        history.resize(static_cast<size_t>(n), 0);
    }
    int32_t i = position_back(ring, 0);
    for (int32_t t = 0; t < n; ++t) {
        history[static_cast<size_t>(t)] = first_positive_lane(ring.at_uncached(i)->value);
        i = i == 0 ? n - 1 : i - 1;
    }
}

}  // namespace ai
