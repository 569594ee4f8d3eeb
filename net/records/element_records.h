// All element records of the net's pipelines: include this to use any of them (the record headers
// refer to each other's instances, which are complete only once all of them are seen).
#pragma once

#include "net/records/assoc_pointer_lists.h"
#include "net/records/classifiers.h"
#include "net/records/counted_list_operations.h"
#include "net/records/echoline_cells.h"
#include "net/records/echoline_lists.h"
#include "net/records/echoline_structure.h"
#include "net/records/futureline_records.h"
#include "net/records/input_classifiers.h"
#include "net/records/pipeline_composition.h"
#include "net/records/pipeline_levels.h"
#include "net/records/predicted_cells.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/splitters.h"
#include "net/records/value_records.h"
