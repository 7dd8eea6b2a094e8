// libFuzzer entry: any bytes as a host path. Every renamed component is printable
// ASCII without '/', never "", "." or "..", the same when made twice, and in the
// portable form a name Windows accepts; the display form is valid UTF-8 with no
// control, format, direction or line-breaking character left, and the terminal form
// sends no control byte. A violation aborts with what was seen.

#include "translit/HostNames.h"
#include "translit/LegacyCharset.h"
#include "translit/Translit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes the result as hex bytes, so control bytes and broken UTF-8 stay readable in the log, then
// aborts, which libFuzzer reports as a crash along with the input that caused it.
[[noreturn]] void Violation(const char* what, std::string_view seen) {
    std::fprintf(stderr, "violation: %s; result:", what);
    for (const char c : seen) {
        // Without the cast a byte such as 0xC8 would be sign-extended where char is signed, and
        // print as FFFFFFC8 instead of C8.
        std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

// Unlike assert, this check stays active when NDEBUG is defined.
void Require(bool holds, const char* what, std::string_view seen) {
    if (!holds) {
        Violation(what, seen);
    }
}

const std::vector<plavun::translit::LegacyCharset>& Charsets() {
    // A local static, so the converters are opened on the first call only and then shared by later
    // inputs.
    static const std::vector<plavun::translit::LegacyCharset> charsets = {
        plavun::translit::LegacyCharset::Windows1250(),
        plavun::translit::LegacyCharset::Open("iso-8859-2").Value(),
        plavun::translit::LegacyCharset::Open("cp852").Value(),
    };
    return charsets;
}

bool IsDotName(std::string_view name) {
    return name.empty() || name == "." || name == "..";
}

// Checks one component against the rules its new name must keep. The order matters: a check that
// fails aborts, so later ones can rely on what earlier ones established.
void CheckNewName(std::string_view component, const plavun::translit::NameRules& rules) {
    const std::string made = plavun::translit::HostRemoveDiacriticsComponent(component, rules);
    Require(made == plavun::translit::HostRemoveDiacriticsComponent(component, rules),
            "not the same when made twice", made);
    // A name IsAsciiName accepts must come back byte for byte, and the checks below, the portable
    // ones included, are not applied to it.
    if (IsAsciiName(component)) {
        Require(made == component, "an ASCII name was renamed", made);
        return;
    }
    for (const char c : made) {
        const auto b = static_cast<unsigned char>(c);
        Require(b >= 0x20 && b <= 0x7E, "not printable ASCII", made);
        Require(c != '/', "a '/' in a component", made);
    }
    // Only a component that already was one of these may stay one. If "é" in "x/é" became "..",
    // the path would lead to the parent of x.
    Require(IsDotName(component) || !IsDotName(made), "became \"\", \".\" or \"..\"", made);
    if (!rules.portable) {
        return;
    }
    // The bytes are known to be ASCII here, so size() is also the number of characters. The test
    // for empty has to come before front() and back() below, which are undefined on an empty
    // string.
    Require(!made.empty() && made.size() <= plavun::translit::kPortableNameMax, "portable length",
            made);
    Require(made.front() != ' ' && made.back() != ' ' && made.back() != '.',
            "portable ends in a space or dot", made);
    Require(made.find_first_of("\"<>:|?*\\") == std::string::npos, "portable refused character",
            made);
    Require(!plavun::translit::IsReservedDeviceName(made), "portable device name", made);
}

void CheckDisplay(std::string_view path, const plavun::translit::LegacyCharset& charset) {
    const std::string shown = plavun::translit::DisplayUtf8(path, charset);
    // The loop below depends on this: U8_NEXT gives a negative value for malformed bytes, which is
    // no code point to look up properties for.
    Require(plavun::translit::IsValidUtf8(shown), "display form not valid UTF-8", shown);
    std::size_t slashes = 0;
    for (std::size_t i = 0; i < shown.size();) {
        UChar32 c;
        const auto* bytes = reinterpret_cast<const uint8_t*>(shown.data());
        const auto length = static_cast<int32_t>(shown.size());
        auto at = static_cast<int32_t>(i);
        // Moves `at` past one whole code point, one to four bytes: for "č/" the offset goes from 0
        // to 2, then to 3.
        U8_NEXT(bytes, at, length, c);
        i = static_cast<std::size_t>(at);
        slashes += c == '/' ? 1 : 0;
        const int8_t type = u_charType(c);
        Require(type != U_CONTROL_CHAR && type != U_FORMAT_CHAR && type != U_LINE_SEPARATOR &&
                    type != U_PARAGRAPH_SEPARATOR,
                "control, format or line-breaking character shown", shown);
        Require(!u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL), "direction control shown", shown);
    }
    // Compares the number of slashes, counted by code point in the shown text and by byte in the
    // raw path: "a/b/c" must still show two.
    Require(slashes == static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')),
            "display form moved a delimiter", shown);
    const std::string ascii = plavun::translit::TerminalText(path, charset, false);
    for (const char c : ascii) {
        const auto b = static_cast<unsigned char>(c);
        Require(b >= 0x20 && b <= 0x7E, "terminal text not printable ASCII", ascii);
    }
}

} // namespace

// Runs the name checks for each charset in both the plain and the portable form, six passes for an
// input, and the display check once for each charset. An empty input is a valid case and gives an
// empty path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    for (const plavun::translit::LegacyCharset& charset : Charsets()) {
        for (const bool portable : {false, true}) {
            plavun::translit::NameRules rules;
            rules.charset = charset;
            rules.portable = portable;
            std::string joined;
            bool first = true;
            plavun::paths::ForEachPathName(path, [&](std::string_view component) {
                CheckNewName(component, rules);
                // A flag rather than joined.empty(), because the first component may itself be
                // empty: rejoining "" and "a" has to give "/a", not "a".
                if (!first) {
                    joined.push_back('/');
                }
                first = false;
                joined += plavun::translit::HostRemoveDiacriticsComponent(component, rules);
                return true;
            });
            // Renaming a whole path must equal renaming its components one by one, so callers can
            // use either form and get the same name.
            Require(joined == plavun::translit::HostRemoveDiacritics(path, rules),
                    "path form differs from its components", joined);
        }
        // Outside the inner loop, since the display form takes the charset but no name rules.
        CheckDisplay(path, charset);
    }
    return 0;
}
