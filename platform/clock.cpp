/*
 * Reads the wall clock and splits a count of seconds since 1970 into UTC calendar fields through
 * gmtime_r, which writes into a local struct instead of shared static storage.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {

int64_t utc_seconds_now() {
    return static_cast<int64_t>(time(nullptr));
}

bool utc_breakdown(int64_t seconds, utc_calendar* calendar) {
    const time_t moment = static_cast<time_t>(seconds);
    struct tm fields;
    if (gmtime_r(&moment, &fields) == nullptr) {
        return false;
    }
    // struct tm counts years from 1900 and months from 0, so tm_year 107 with tm_mon 0 gives year
    // 2007, month 1.
    calendar->year = fields.tm_year + 1900;
    calendar->month = fields.tm_mon + 1;
    calendar->day = fields.tm_mday;
    calendar->hour = fields.tm_hour;
    calendar->minute = fields.tm_min;
    calendar->second = fields.tm_sec;
    return true;
}

}  // namespace platform
