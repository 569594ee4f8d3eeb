#include "runtime/static_order.h"

#include <iostream>

namespace {
// The standard streams are ready before the first ordered static object is built.
std::ios_base::Init standard_streams QUINDEL_INIT_ORDER(QUINDEL_INIT_STANDARD_STREAMS);
}  // namespace
