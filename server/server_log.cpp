/*
 * Defines the server log object at its declared place in static initialisation.
 */
#include "server/server_log.h"

#include "runtime/static_order.h"

myLog server_log QUINDEL_INIT_ORDER(QUINDEL_INIT_SERVER_LOG)(serverLogName);
