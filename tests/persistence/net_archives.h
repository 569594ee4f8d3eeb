// Test and benchmark helper: the net in the four globals as roots, a net file in memory from
// roots and roots from a net file, and installing or releasing loaded roots as the net does.
#pragma once

#include <sstream>
#include <string>

#include "net/pipeline_roots.h"
#include "persistence/net_file_passes.h"

namespace persistence_test {

inline std::string save(const ai::net_roots& roots) {
    std::ostringstream out;
    persistence::write_net_archive(out, roots);
    return out.str();
}

// Throws as the reader does.
inline ai::net_roots load(const std::string& file) {
    std::istringstream in(file);
    return persistence::read_net_archive(in);
}

// Releases the net in the globals and puts the roots in their place.
inline void install(const ai::net_roots& roots) {
    ai::free_pipelines();
    inputs_pipeline = roots.inputs;
    outputs_pipeline = roots.outputs;
    assoc_cells_pipeline = roots.assoc_cells;
    operants_pipeline = roots.operants;
}

// Releases the roots as the net releases its own; the net in the globals stays.
inline void release(const ai::net_roots& roots) {
    const ai::net_roots kept = ai::global_net_roots();
    inputs_pipeline = nullptr;
    outputs_pipeline = nullptr;
    assoc_cells_pipeline = nullptr;
    operants_pipeline = nullptr;
    install(roots);
    ai::free_pipelines();
    inputs_pipeline = kept.inputs;
    outputs_pipeline = kept.outputs;
    assoc_cells_pipeline = kept.assoc_cells;
    operants_pipeline = kept.operants;
}

}  // namespace persistence_test
