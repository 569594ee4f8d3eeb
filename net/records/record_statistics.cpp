// The process's record statistics.
#include "net/records/record_statistics.h"

namespace pipelines {

constinit record_statistics statistics;

}  // namespace pipelines
