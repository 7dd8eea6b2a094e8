#include "cli/PathList.h"

#include "cli/Reasons.h"
#include "core/Utf16.h"
#include "fs/InputFile.h"

#include <algorithm>
#include <optional>

namespace plavun::cli {

namespace {

// The file a list or a journal is read from: standard input for "-".
Result<fs::InputFile> OpenInput(const std::string& name) {
    if (name == "-") {
        return fs::InputFile::StandardInput();
    }
    return fs::InputFile::Open(name);
}

} // namespace

namespace {

// Splits the units of a list (bytes, or UTF-16 units) into its entries, each given to
// `take(entry, number)` with its number (1 for the first, empty ones counted) until
// `take` returns false; in the newline form without the CR before its LF.
template <class Unit, class Take>
void ForEachEntry(std::basic_string_view<Unit> units, bool nul, Take take) {
    const Unit separator = nul ? Unit(0) : Unit('\n');
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = units.find(separator, start);
        if (end == std::basic_string_view<Unit>::npos) {
            end = units.size();
        }
        std::basic_string_view<Unit> entry = units.substr(start, end - start);
        if (!nul && !entry.empty() && entry.back() == Unit('\r')) {
            entry.remove_suffix(1);
        }
        if (!take(entry, ++number)) {
            return;
        }
        start = end + 1;
    }
}

// The UTF-16 units of a list's bytes after its byte order mark; `half` is set when an
// odd byte is left at the end.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian, bool& half) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    half = bytes.size() % 2 != 0;
    return units;
}

} // namespace

PathList ParsePathList(std::string_view bytes, bool nul, std::size_t longest) {
    PathList list;
    const auto fail = [&list](std::size_t number, ListFault fault) {
        list.BadEntry = number;
        list.Fault = fault;
        return false;
    };
    const auto keep = [&](std::string path, std::size_t number) {
        if (path.size() > longest) {
            return fail(number, ListFault::TooLong);
        }
        if (!path.empty()) {
            list.Paths.push_back(std::move(path));
        }
        return true;
    };
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (littleEndian || bytes.starts_with("\xFE\xFF")) {
        bool half = false;
        const std::u16string units = Utf16Units(bytes.substr(2), !littleEndian, half);
        const std::u16string_view view = units;
        const bool nulForm = nul || view.find(u'\0') != std::u16string_view::npos;
        std::size_t entries = 0;
        ForEachEntry(view, nulForm, [&](std::u16string_view entry, std::size_t number) {
            entries = number;
            std::optional<std::string> path = utf16::ToUtf8(entry);
            if (!path) {
                return fail(number, ListFault::NotText);
            }
            return keep(std::move(*path), number);
        });
        if (half && list.Fault == ListFault::None) {
            // The last entry is cut in the middle of a unit.
            const bool ended = !view.empty() && view.back() == (nulForm ? u'\0' : u'\n');
            fail(ended || entries == 0 ? entries + 1 : entries, ListFault::NotText);
        }
        return list;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const bool nulForm = nul || bytes.find('\0') != std::string_view::npos;
    ForEachEntry(bytes, nulForm, [&](std::string_view entry, std::size_t number) {
        return keep(std::string(entry), number);
    });
    return list;
}

bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error) {
    Result<fs::InputFile> file = OpenInput(name);
    if (!file.Ok()) {
        error = Reason(file.Error().Code);
        return false;
    }
    contents.clear();
    char buffer[1 << 16];
    for (;;) {
        const Result<std::size_t> got = file.Value().Read(buffer, sizeof buffer);
        if (!got.Ok()) {
            error = Reason(got.Error().Code);
            return false;
        }
        if (got.Value() == 0) {
            return true;
        }
        contents.append(buffer, got.Value());
    }
}

ReadStatus ReadBoundedFile(const std::string& name, std::size_t limit, std::string& contents,
                           int& error) {
    Result<fs::InputFile> file = OpenInput(name);
    if (!file.Ok()) {
        error = file.Error().Code;
        return ReadStatus::Failed;
    }
    contents.clear();
    if (file.Value().LargerThan(limit)) {
        return ReadStatus::TooLarge;
    }
    // Room for the whole file at once (and the byte a read at its end asks for), so
    // that a big journal is not copied again each time the text outgrows its room.
    contents.reserve(std::min(file.Value().SizeHint(), limit) + 1);
    char buffer[1 << 16];
    for (;;) {
        // Never asks for more than one byte past the limit.
        const std::size_t room = limit + 1 - contents.size();
        const Result<std::size_t> got =
            file.Value().Read(buffer, room < sizeof buffer ? room : sizeof buffer);
        if (!got.Ok()) {
            error = got.Error().Code;
            return ReadStatus::Failed;
        }
        if (got.Value() == 0) {
            return ReadStatus::Ok;
        }
        contents.append(buffer, got.Value());
        if (contents.size() > limit) {
            return ReadStatus::TooLarge;
        }
    }
}

} // namespace plavun::cli
