/*
 * While the line is enabled, each counted entry asks the clock whether a draw is due and, if so,
 * rewrites the line through the writer.
 */
#include "cli/Progress.h"

#include "cli/Messages.h"

namespace plavun::cli {

namespace {

constexpr std::string_view kEraseLine = "\r\033[K";

} // namespace

Progress::Progress(bool enabled, Writer writer, Clock clock)
    : enabled_(enabled), writer_(std::move(writer)), clock_(std::move(clock)) {
    if (enabled_) {
        start_ = clock_();
    }
}

std::string Progress::Text(std::size_t scanned, std::size_t renamed, std::size_t failed) {
    return Format(_("Scanned: %1, renamed: %2, failed: %3"),
                  {std::to_string(scanned), std::to_string(renamed), std::to_string(failed)});
}

void Progress::Tick() {
    if (!enabled_) {
        return;
    }
    const auto now = clock_();
    // A first count at 1100 ms draws; one at 1250 ms is skipped (150 < 200) but stays in the
    // totals. Clear leaves drawnOnce_ set, so a redraw after it waits too.
    if (now - start_ < kFirstAfter || (drawnOnce_ && now - lastDrawn_ < kRedrawEvery)) {
        return;
    }
    std::string line(kEraseLine);
    line += Text(scanned_, renamed_, failed_);
    writer_(line);
    shown_ = true;
    drawnOnce_ = true;
    lastDrawn_ = now;
}

void Progress::Clear() {
    if (!shown_) {
        return;
    }
    writer_(kEraseLine);
    shown_ = false;
}

} // namespace plavun::cli
