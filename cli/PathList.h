#pragma once
// The list a --from-list file holds: paths as the listing prints them, each ended by
// a newline, or by a NUL in the NUL form. Lists made by Windows tools are read as well:
// UTF-8 with or without a byte order mark, or UTF-16 (little- or big-endian) with one,
// lines ended by LF or CR LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::cli {

// The most a --from-list file may hold, and the longest path in it (PATH_MAX less
// its terminating NUL): a list past either is refused before anything is renamed.
inline constexpr std::size_t kMaxListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxListPath = 4095;

enum class ListFault {
    None,
    NotText, // a UTF-16 line that is no text: an unpaired surrogate, or half a unit at the end
    TooLong, // a path longer than the longest a list may hold
};

struct PathList {
    std::vector<std::string> Paths;
    // The first entry that is no path the list can hold: its line (in the NUL form the
    // number of the entry, empty ones counted), 1 for the first; 0 when there is none.
    std::size_t BadEntry = 0;
    ListFault Fault = ListFault::None;
};

// The paths of a list. A byte order mark tells UTF-8 (EF BB BF, taken away) or UTF-16
// (FF FE little-endian, FE FF big-endian, whose text becomes UTF-8); without one the
// bytes are the paths' own, as the listing printed them (names that are not UTF-8
// included). The NUL form is taken when `nul` is set or when the list holds a NUL (no
// path can); otherwise each line is one path, and a CR before its LF ends it too (a
// path that ends in a CR needs the NUL form). The last path needs no terminator;
// empty entries are skipped (no path is empty). A path longer than `longest` bytes
// (of UTF-8) is a fault.
PathList ParsePathList(std::string_view bytes, bool nul, std::size_t longest = kMaxListPath);

enum class ReadStatus { Ok, Failed, TooLarge };

// Reads a file, or standard input for "-", up to `limit` bytes: TooLarge as soon as
// there is one byte more (nothing past it is read; a regular file larger than that is
// not read at all), Failed with `error` (an errno) when it cannot be read.
ReadStatus ReadBoundedFile(const std::string& name, std::size_t limit, std::string& contents,
                           int& error);

// Reads a whole file, or standard input for "-". False with `error` set (its Slovak
// text) when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error);

} // namespace plavun::cli
