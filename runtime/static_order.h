// The order in which the process-wide static objects are built before main.
//
// The page pool's lock comes first (anything may allocate), then the net's re-entrant lock,
// then the static logs, then the status screen's chart points. They are destroyed in the reverse
// order at process exit. Across translation units C++ leaves this order open, so each object names
// its place with init_priority. The standard streams are set up before all of them, since a log
// that cannot open its file reports it on the console.
#pragma once

#define QUINDEL_INIT_STANDARD_STREAMS 101
#define QUINDEL_INIT_MEMORY_MANAGER_SEMAPHORE 102
#define QUINDEL_INIT_FLEXI_SEMAPHORE 103
#define QUINDEL_INIT_SERVER_LOG 104
#define QUINDEL_INIT_CONTROLLER_DATA_LOG 105
#define QUINDEL_INIT_STATUS_POINTS 106

#define QUINDEL_INIT_ORDER(place) __attribute__((init_priority(place)))
