/*
 * Lifts the open-descriptor soft limit to the hard one with getrlimit and setrlimit, does nothing
 * when they already match, and stores errno as the last error on failure.
 */
#include "platform/process_limits.h"

#include <sys/resource.h>

#include <cerrno>

#include "platform/errors.h"

namespace platform {

bool raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return fail_with(errno, false);
    }
    if (limit.rlim_cur == limit.rlim_max) {
        return true;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? true : fail_with(errno, false);
}

}  // namespace platform
