// What a decision leaves in the controller's net, section by section, as bytes: the third and
// fourth predicted cells, the inputs' class vectors, class rings, trial values and tables, the
// outputs' class vectors, class rings, trial values and tables, the trace's columns 0 to 8, and
// the thread generator's next value (which taking the snapshot draws). Two decisions that leave
// the same snapshot left the same bits everywhere the tests of the annealing look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/random15.h"
#include "net/cells/energy_levels.h"
#include "net/net_object.h"
#include "net/records/record_walks.h"

namespace net_test {

// The filter of the decided values that the annealing runs with: a dead zone that keeps only
// the values beyond a quarter.
inline float dead_zone(float x, int32_t) {
    return (x < -0.25f || x > 0.25f) ? x : 0.0f;
}

using snapshot = std::map<std::string, std::vector<uint8_t>>;

template <class T>
inline void add(std::vector<uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

inline void add_table(std::vector<uint8_t>& bytes,
                      const ai::operant_input_energy_levels_struct& t) {
    add(bytes, t.values_per_level);
    add(bytes, t.lowest_level);
    add(bytes, t.best_key);
    add(bytes, t.current_level);
    for (int32_t i = 0; i < t.levels.size(); ++i) {
        const ai::operant_input_energy_level_struct& e = *t.levels.at_uncached(i);
        add(bytes, e.key);
        add(bytes, e.level);
        for (int32_t v = 0; v < e.values.size(); ++v) {
            add(bytes, e.values.at_uncached(v)->value);
        }
    }
}

template <class Ring>
inline void add_ring(std::vector<uint8_t>& bytes, Ring& ring) {
    add(bytes, ring.write_position);
    for (int32_t i = 0; i < ring.size(); ++i) {
        add(bytes, ring.at(i)->value);
    }
}

template <class Root>
inline void add_predicted_cells(std::vector<uint8_t>& bytes, Root& cells) {
    linked_list::for_each_element(cells, [&bytes](auto& cell) {
        linked_list::for_each_element(cell.echoline_container.futurelines, [&bytes](auto& e) {
            add(bytes, e.third_predicted.prediction_state.state);
            add(bytes, e.fourth_predicted.prediction_state.state);
        });
    });
}

inline snapshot take_snapshot(const ai::energy_trace_table& trace) {
    snapshot s;
    add_predicted_cells(s["third and fourth predicted cells of the operants"], *operants_pipeline);
    add_predicted_cells(s["third and fourth predicted cells of the inputs"], *inputs_pipeline);
    linked_list::for_each_element(*inputs_pipeline, [&s](pipelines::input_cell& cell) {
        add(s["input class vectors"], cell.input_classifier().class_mask);
        add_ring(s["input class rings"], cell.input_classifier().echolines.ring);
        add(s["input trial values"], cell.trial_value());
        add_table(s["input tables"], cell.energy_levels());
    });
    linked_list::for_each_element(*outputs_pipeline, [&s](pipelines::output_cell& cell) {
        add(s["output class vectors"], cell.input_classifier.class_mask);
        add_ring(s["output class rings"], cell.input_classifier.echolines.ring);
        add(s["output trial values"], cell.pending_prediction());
        add(s["output trial values"], cell.alternative_value);
        add_table(s["output tables"], cell.energy_levels);
    });
    add(s["trace"], trace.column);
    add(s["trace"], trace.row_count);
    for (const ai::energy_trace_row& row : trace.rows) {
        for (std::size_t c = 0; c < 9 && c < row.columns.size(); ++c) {
            for (const ai::energy_term_record& r : row.columns[c]) {
                add(s["trace"], r);
            }
        }
        add(s["trace"], row.columns.size());
    }
    add(s["the generator's next value"], random15());
    return s;
}

}  // namespace net_test
