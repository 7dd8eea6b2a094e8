#pragma once
// The list a --from-list file holds: paths exactly as the listing prints them, each
// ended by a newline, or by a NUL in the NUL form.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::cli {

// Splits a list into its paths. The NUL form is taken when `nul` is set or when the
// bytes contain a NUL (no path can hold one); otherwise each line is one path. The
// last path needs no terminator; empty entries are skipped (no path is empty).
std::vector<std::string> SplitPathList(std::string_view bytes, bool nul);

// The most a --from-list file may hold, and the longest path in it (PATH_MAX less
// its terminating NUL): a list past either is refused before anything is renamed.
inline constexpr std::size_t kMaxListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxListPath = 4095;

enum class ReadStatus { Ok, Failed, TooLarge };

// Reads a file, or standard input for "-", up to `limit` bytes: TooLarge as soon as
// there is one byte more (nothing past it is read; a regular file larger than that is
// not read at all), Failed with `error` (an errno) when it cannot be read.
ReadStatus ReadBoundedFile(const std::string& name, std::size_t limit, std::string& contents,
                           int& error);

// The index of the first path longer than `longest` bytes, or paths.size().
std::size_t FirstPathLongerThan(const std::vector<std::string>& paths, std::size_t longest);

// Reads a whole file, or standard input for "-". False with `error` set (its Slovak
// text) when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error);

} // namespace plavun::cli
