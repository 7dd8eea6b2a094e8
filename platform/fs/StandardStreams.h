#pragma once
// The three standard descriptors a program is started with. A program started with
// one of them closed (`>&-`, `2>&-`, as some services and cron set-ups do) would
// otherwise have the first file it opens take that number, and whatever it prints to
// standard output or error would land in that file: a journal, say.

namespace plavun::fs {

// Opens every standard descriptor (0, 1, 2) that is closed, on the null device
// (/dev/null: reading gives nothing, writing takes everything), so that no file the
// program opens later gets one of those numbers. Call it before anything else is
// opened. On Windows files are reached through handles, never by those numbers, and a
// standard handle the program lacks stays missing: nothing to do there.
void OpenStandardStreams();

} // namespace plavun::fs
