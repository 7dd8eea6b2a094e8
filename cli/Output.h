#pragma once
// plavun-cli's standard output: the stream, and the records printed to it as text or
// as JSON lines (Records.h).

#include "cli/Progress.h"
#include "cli/Records.h"
#include "commands/RunCommands.h"
#include "rename/RenamePlan.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::checklist {
class CheckListData;
} // namespace plavun::checklist

namespace plavun::cli {

// Standard output. When it shares the terminal with the progress line, the line is
// taken away before each record. During renames each record goes out at once, so
// that none waits in a buffer when the run stops and a closed output is seen at the
// next record.
class Output {
public:
    Output(std::FILE* file, bool terminal, bool console, Progress& progress)
        : file_(file), terminal_(terminal), console_(console), progress_(progress) {}

    void SetImmediate(bool immediate) { immediate_ = immediate; }

    // False once anything could not be written.
    bool Write(std::string_view text);

    // Flushes what is left; false when anything could not be written, with the reason.
    bool Finish(std::string& reason);

    // The errno of the first failed write, 0 for none.
    int Error() const { return error_; }

private:
    std::FILE* file_;
    bool terminal_;
    bool console_;
    Progress& progress_;
    bool immediate_ = false;
    int error_ = 0;
};

// The records of a run, one for each entry, as text (in `form`) or as JSON lines.
class RecordPrinter {
public:
    RecordPrinter(Output& out, bool json, const TextForm& form, const std::vector<EntryKind>& kinds)
        : out_(out), json_(json), form_(form), kinds_(kinds) {}

    // A rename made, and one that failed with errno `error` for `reason`.
    bool Renamed(std::size_t item, std::string_view oldName, std::string_view newName);
    bool Failed(std::size_t item, std::string_view oldName, std::string_view newName, int error,
                std::string_view reason);
    // A symbolic link that the renames leave pointing elsewhere (JSON only: as text it
    // is a message); in a plan or after a run.
    bool LinkBroken(const commands::BrokenLink& link, bool plan);
    // A rename that failed because this run renamed `directory`, above it, before it.
    bool FailedBelow(std::size_t item, std::string_view oldName, std::string_view newName,
                     std::string_view directory, std::string_view reason);

private:
    Record Make(std::size_t item, std::string_view oldName, std::string_view newName,
                RecordResult result) const;
    bool Print(const Record& record);

    Output& out_;
    bool json_;
    const TextForm& form_;
    const std::vector<EntryKind>& kinds_; // the kind of each item of the list
};

} // namespace plavun::cli
