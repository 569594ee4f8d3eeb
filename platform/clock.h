// Wall-clock time in UTC.
#pragma once

#include <cstdint>

namespace platform {

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t utc_seconds_now();

// A moment broken down into its UTC calendar fields.
struct utc_calendar {
    int year;    // full year, e.g. 2007
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 60
};

// Breaks the seconds since 1970 down in UTC. False when the moment cannot be represented.
bool utc_breakdown(int64_t seconds, utc_calendar* calendar);

}  // namespace platform
