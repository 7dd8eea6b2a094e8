#pragma once
// What the plavun-cli tests share: a fixture tree, the check command run directly on
// it, the tree's state on disk, and the forms the program's output comes in.

#include "CliProcess.h"
#include "TreeSnapshot.h"
#include "checklist/CheckListData.h"
#include "commands/Commands.h"
#include "core/Paths.h"
#include "support/TempTree.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace plavun::test {

// Skips a test on Windows, saying which POSIX-only thing it needs.
#define PLAVUN_SKIP_ON_WINDOWS(reason)                                                             \
    do {                                                                                           \
        if constexpr (::plavun::paths::kWindows) {                                                 \
            GTEST_SKIP() << "needs " << reason;                                                    \
        }                                                                                          \
    } while (false)

// Splits text at every `separator`; each piece must be ended by one.
inline std::vector<std::string> SplitRecords(const std::string& text, char separator) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            records.push_back(text.substr(start) + "<unterminated>");
            break;
        }
        records.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

// The check command's list for one directory and the three options, in its order.
inline std::vector<std::string> CheckListOf(const std::string& directory, bool recursive,
                                            bool checkFiles, bool checkDirs) {
    TZarnDirScanner scanner;
    checklist::CheckListData list;
    commands::ListFindsInto(scanner, list,
                            {[=] { return checkFiles; }, [=] { return checkDirs; }, {}});
    commands::RunCheck(directory, recursive, scanner, list, [](const std::string&) {});
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        texts.emplace_back(list.Text(i));
    }
    return texts;
}

inline void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The fields of one flat JSON object whose values are all strings, true or false
// (what --json prints), with the string escapes undone ("true" and "false" for the
// others); empty when the line is not such an object.
inline std::map<std::string, std::string> ParseJsonLine(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t i = 0;
    const auto fail = [&] {
        fields.clear();
        return fields;
    };
    const auto readString = [&](std::string& out) {
        if (i >= line.size() || line[i] != '"') {
            return false;
        }
        for (++i; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (++i >= line.size()) {
                return false;
            }
            switch (line[i]) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'u': {
                if (i + 4 >= line.size()) {
                    return false;
                }
                unsigned long code = std::stoul(line.substr(i + 1, 4), nullptr, 16);
                i += 4;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (line.compare(i + 1, 2, "\\u") != 0 || i + 6 >= line.size()) {
                        return false;
                    }
                    const unsigned long low = std::stoul(line.substr(i + 3, 4), nullptr, 16);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                AppendUtf8(out, static_cast<char32_t>(code));
                break;
            }
            default:
                out.push_back(line[i]);
            }
        }
        return false;
    };
    if (line.empty() || line[i++] != '{') {
        return fail();
    }
    for (;;) {
        std::string name, value;
        if (!readString(name) || i >= line.size() || line[i++] != ':') {
            return fail();
        }
        if (line.compare(i, 4, "true") == 0 || line.compare(i, 5, "false") == 0) {
            value = line[i] == 't' ? "true" : "false";
            i += value.size();
        } else if (!readString(value)) {
            return fail();
        }
        fields[name] = value;
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 == line.size() && line[i] == '}') {
            return fields;
        }
        return fail();
    }
}

// Every JSON line of an output, keyed by its "old" path (exact bytes, from
// "old_bytes" where there is one).
std::map<std::string, std::map<std::string, std::string>> JsonByOld(const std::string& out);

std::string DecodeBase64(const std::string& text);

// A name with a newline in it, and one that is not valid UTF-8 (a Windows-1250 "č").
inline const std::string kNewlineName = "riadok\nľ.txt";
inline const std::string kLegacyName = "\xe8"
                                       "ierny.txt";

// A tree to rename and restore: directories with diacritics holding more of them, a
// name with a newline, legacy names (a file, and a directory with one inside), a
// rename that fails (č.txt next to c.txt), and a plain directory. On Windows, whose
// names are UTF-16 without control characters, the same tree with letters in their
// place: "riadok ľ.txt", "čierny.txt", "Čierne/čx".
inline void BuildHostileTree(const TempTree& tree) {
    const bool windows = paths::kWindows;
    tree.Dir("Účty/Ďalší");
    tree.Dir("plain");
    tree.Dir(windows ? "Čierne" : "\xc8ierne");
    tree.File("Účty/ž.txt", "1");
    tree.File("Účty/Ďalší/ň.txt", "2");
    tree.File(windows ? "riadok ľ.txt" : kNewlineName, "3");
    tree.File(windows ? "čierny.txt" : kLegacyName, "4");
    tree.File(windows ? "Čierne/čx" : "\xc8ierne/\xe8x", "5");
    tree.File("č.txt", "6");
    tree.File("c.txt", "7");
    tree.File("plain/é.txt", "8");
}

// The lines of a file that start with `word`.
inline std::size_t LinesStarting(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (const std::string& line : SplitRecords(text, '\n')) {
        count += line.starts_with(word) ? 1 : 0;
    }
    return count;
}

} // namespace plavun::test
