// Limits of the process that the server sets for itself at start.
#pragma once

namespace platform {

// Raises the soft limit of open descriptors to the hard limit, so that the server can hold as
// many connections as the system lets it. False (with the last error set) when the limits
// cannot be read or changed; the old limit then stays.
bool raise_descriptor_limit();

}  // namespace platform
