// The controller's history rings: the last 256 records of what its main steps gave the net (the
// eight input values, the reference level) and of the actions it evaluated.
//
// A ring starts with every record as its record type makes it and the write index 0. A push
// moves the write index on by one, from 255 back to 0, and stores the record there, so the newest
// record is always the one at the write index. Nothing reads further back than the newest record.
//
// Thread safety: none; the rings belong to the controller's step.
#pragma once

#include <array>
#include <cstdint>

namespace quindel {

inline constexpr int32_t ring_length = 256;

template <class Record>
struct record_ring {
    std::array<Record, ring_length> records{};
    int32_t write_index = 0;

    // Stores the record as the newest one.
    void push(const Record& record) {
        write_index = write_index == ring_length - 1 ? 0 : write_index + 1;
        records[write_index] = record;
    }

    const Record& newest() const { return records[write_index]; }
};

// The eight input values of a main step: the stage flags A, B, C, then five zeros.
using input_record = std::array<float, 8>;

// One pair of an action record.
struct action_ring_pair {
    int32_t id = 1;
    float weight = 0.0f;
};

// An evaluated action: {action id, 1.0} followed by three {1, 0.0}.
using action_record = std::array<action_ring_pair, 4>;

inline action_record make_action_record(int32_t id) {
    action_record record{};
    record[0] = {id, 1.0f};
    return record;
}

}  // namespace quindel
