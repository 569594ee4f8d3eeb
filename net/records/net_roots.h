// The four roots of a net, in root order (the order in which they are built, released and
// archived): the input cells, the output cells, the association-cell array and the operant cells.
//
// A plain group of pointers: it owns nothing by itself. The net keeps its roots in the four
// globals of net/pipeline_roots.h (global_net_roots groups them); the net's passes and step
// operations walk the roots they are handed; a load keeps the roots it creates in its reader
// until it hands them over; a test may hand in roots of its own.
#pragma once

#include "net/records/pipeline_levels.h"

namespace ai {

struct net_roots {
    pipelines::inputs_root* inputs = nullptr;
    pipelines::outputs_root* outputs = nullptr;
    pipelines::assoc_cells_root* assoc_cells = nullptr;
    pipelines::operants_root* operants = nullptr;
};

}  // namespace ai
