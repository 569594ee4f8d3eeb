// The four roots of a net as the net file holds them, in archive order: the input cells, the
// output cells, the association-cell array and the operant cells.
//
// A plain group of pointers: it owns nothing by itself. The net keeps its roots in the four
// globals of net/pipeline_roots.h; a load keeps the roots it creates in its reader until it hands
// them over.
#pragma once

#include "net/records/pipeline_levels.h"

namespace persistence {

struct net_roots {
    pipelines::inputs_root* inputs = nullptr;
    pipelines::outputs_root* outputs = nullptr;
    pipelines::assoc_cells_root* assoc_cells = nullptr;
    pipelines::operants_root* operants = nullptr;
};

}  // namespace persistence
