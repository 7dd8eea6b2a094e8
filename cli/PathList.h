#pragma once
// The list a --from-list file holds: paths exactly as the listing prints them, each
// ended by a newline, or by a NUL in the NUL form.

#include <string>
#include <string_view>
#include <vector>

namespace plavun::cli {

// Splits a list into its paths. The NUL form is taken when `nul` is set or when the
// bytes contain a NUL (no path can hold one); otherwise each line is one path. The
// last path needs no terminator; empty entries are skipped (no path is empty).
std::vector<std::string> SplitPathList(std::string_view bytes, bool nul);

// Reads a whole file, or standard input for "-". False with `error` set (the system's
// text) when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error);

} // namespace plavun::cli
