// The net's file: how a file is replaced so that the last good net file is never lost. The net
// object's own file operations (its default names, save_net, load_net and the archive operations)
// are declared with the net object (net_object.h) and defined beside this in net_file.cpp.
//
// Thread safety: the caller's file only; the net's save runs in the controller's step.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace ai {

// What the name of the temporary file beside a file being replaced ends in.
inline constexpr char replacing_file_ending[] = ".saving";

// Replaces the file `name` by what `write` writes to a stream: `write` writes to a temporary file
// beside it (the name followed by replacing_file_ending), which is flushed, closed and renamed
// over the name only when `write` returned and everything reached the file. Returns "" then, or
// else the reason of the failure, after removing the temporary file; the file of that name is
// then as it was. `write` reports a failure by throwing a std::exception.
std::string write_file_replacing(const std::string& name,
                                 const std::function<void(std::ostream&)>& write);

}  // namespace ai
