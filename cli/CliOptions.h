#pragma once
// The command line of plavun-cli: its options, read into a plain record.

#include "translit/HostNames.h"

#include <optional>
#include <string>
#include <vector>

namespace plavun::cli {

enum class CliAction { Run, Help, Version };

struct CliOptions {
    CliAction Action = CliAction::Run;
    std::string Directory;
    bool Recursive = false;
    bool CheckFiles = true;
    bool CheckDirs = true;
    bool Null = false;          // NUL instead of newline, in the output and the list read
    bool DryRun = false;        // show the plan, rename nothing
    bool Rename = false;        // rename what was listed
    bool ChildrenFirst = false; // rename last components only, deepest entries first
    bool Json = false;
    std::optional<std::string> FromList; // a file name, or "-" for standard input
    std::optional<std::string> Undo;     // a journal whose renames are reverted
    std::optional<std::string> Journal;  // where the run's journal goes
    bool NoJournal = false;              // write no journal
    bool ForeignJournal = false;         // --undo a journal another account or machine wrote
    bool Portable = false;               // new names for Windows, SMB, FAT and ISO 9660 too
    translit::Table Table = translit::Table::Cp1250; // where new names' letters come from
    std::optional<std::string> LegacyCharset;        // code page of names that are not UTF-8
    // Shell patterns (--exclude): an entry whose name matches one is neither listed
    // nor, when it is a directory, entered.
    std::vector<std::string> Exclude;
    // Threads (-j) of the scan's read-ahead and of children-first renames; 0: the
    // defaults, 1: everything on one thread.
    unsigned Threads = 0;

    bool operator==(const CliOptions&) const = default;
};

inline constexpr unsigned kMaxThreads = 256;

struct ParseResult {
    CliOptions Options;
    std::string Error; // empty when the command line was understood
};

// Reads the arguments after the program name. Options and the one DIRECTORY (none
// with --undo) may come in any order; "--" ends the options; short options may be grouped
// ("-rn"), -j taking the rest of its argument or the next one ("-j4", "-rj 4").
ParseResult ParseCommandLine(const std::vector<std::string>& args);

} // namespace plavun::cli
