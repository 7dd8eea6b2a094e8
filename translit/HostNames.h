#pragma once
// Names as Linux gives them: byte strings, UTF-8 by convention, legacy 8-bit names
// (taken as Windows-1250) where a component is not valid UTF-8.

#include <string>
#include <string_view>

namespace plavun {

// Calls onName with each '/'-delimited name of a path, first to last, empty names
// included ("/a//b" gives "", "a", "", "b"), until onName returns false. Returns
// whether it went through the whole path.
template <typename OnName> bool ForEachPathName(std::string_view path, OnName&& onName) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            return onName(path.substr(start));
        }
        if (!onName(path.substr(start, slash - start))) {
            return false;
        }
        start = slash + 1;
    }
}

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The plain-ASCII form of one path component (no '/' inside): a valid UTF-8
// component is NFC-normalised and each character goes through its Windows-1250 byte
// and DiacriticsTable, or through ICU's "Any-Latin; Latin-ASCII" where Windows-1250
// lacks it; an invalid UTF-8 component is taken byte for byte as Windows-1250.
// Bytes below 0x80 stay; anything put in place of another character is printable
// ASCII and never '/'; the result never contains '/' or NUL, and a component that is
// not already "", "." or ".." never becomes one of them.
std::string HostRemoveDiacriticsComponent(std::string_view component);

// The plain-ASCII form of a whole host path, component by component; the '/'
// delimiters stay where they are.
std::string HostRemoveDiacritics(std::string_view hostPath);

// UTF-8 text to show a host path to the user: valid UTF-8 components as they are, a
// legacy component decoded as Windows-1250, control characters shown as their
// visible pictures (U+2400..U+2421) and the line and paragraph separators as U+2424,
// so a name never breaks a line; the C1 controls show as U+FFFD.
std::string DisplayUtf8(std::string_view hostPath);

} // namespace plavun
