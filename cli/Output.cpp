/*
 * Sends a run's records to standard output and remembers the first write error. Each record is
 * built, turned into a JSON line or text, and passed to Output::Write, whose result goes back to
 * the caller. The error stays set, so later writes still try the stream but return false. Finish
 * comes last, since buffered text may fail only when it is flushed.
 */
#include "cli/Output.h"

#include "checklist/CheckListData.h"
#include "cli/Reasons.h"
#include "process/Streams.h"

#include <cerrno>

namespace plavun::cli {

bool Output::Write(std::string_view text) {
    if (!text.empty()) {
        if (terminal_) {
            progress_.Clear();
        }
        const int failed = process::WriteStream(file_, console_, text);
        if (error_ == 0 && failed != 0) {
            error_ = failed;
        }
        if (terminal_ || immediate_) {
            std::fflush(file_);
        }
    }
    // The result of the flush above is dropped, so its failure shows only in the stream's error
    // flag. Empty text skips the writing but still gets this check.
    if (error_ == 0 && std::ferror(file_) != 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}

bool Output::Finish(std::string& reason) {
    // Cleared so that an errno left by an unrelated call is not taken for the flush's; a failure
    // that sets none becomes EIO.
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    if (error_ == 0 && (!flushed || std::ferror(file_) != 0)) {
        error_ = errno != 0 ? errno : EIO;
    }
    if (error_ != 0) {
        reason = Reason(error_);
        return false;
    }
    return true;
}

Record RecordPrinter::Make(std::size_t item, std::string_view oldName, std::string_view newName,
                           RecordResult result) const {
    Record record;
    record.Old = oldName;
    record.New = newName;
    // Not range-checked: `item` must be below the size of `kinds_`.
    record.Kind = kinds_[item];
    record.Result = result;
    return record;
}

bool RecordPrinter::Print(const Record& record) {
    return out_.Write(json_ ? JsonRecord(record, form_.Charset) : TextRecord(record, form_));
}

bool RecordPrinter::Renamed(std::size_t item, std::string_view oldName, std::string_view newName) {
    return Print(Make(item, oldName, newName, RecordResult::Renamed));
}

bool RecordPrinter::Failed(std::size_t item, std::string_view oldName, std::string_view newName,
                           int error, std::string_view reason) {
    Record record = Make(item, oldName, newName, RecordResult::RenameFailed);
    record.Error = error;
    record.Reason = reason;
    return Print(record);
}

bool RecordPrinter::LinkBroken(const commands::BrokenLink& link, bool plan) {
    if (!json_) {
        // True here means only that nothing was to be written; an earlier write error is not
        // reported.
        return true;
    }
    return out_.Write(
        JsonLinkRecord(link.Link, link.Target, link.Points, link.Entry, plan, form_.Charset));
}

bool RecordPrinter::FailedBelow(std::size_t item, std::string_view oldName,
                                std::string_view newName, std::string_view directory,
                                std::string_view reason) {
    Record record = Make(item, oldName, newName, RecordResult::RenameFailed);
    // Told by a code of its own, with no errno set in `Error`, unlike Failed.
    record.ErrorCode = "below-renamed";
    record.Conflict = directory;
    record.Reason = reason;
    return Print(record);
}

} // namespace plavun::cli
