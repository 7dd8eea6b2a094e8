#pragma once
// plavun-cli from its arguments to its exit status: the check command over the named
// directory, then the listing, the plan or the renames.

#include <cstdio>
#include <string>
#include <vector>

namespace plavun::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignalBase = 128; // plus the signal's number (SIGBREAK's for Ctrl+Break)

struct CliIo {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool OutIsTerminal = false; // records then show names in the display form
    bool Utf8Terminal = true;   // the locale's character set is UTF-8
    bool ErrIsTerminal = false; // shows the progress line
    // Windows: the stream is a console, which gets the text as UTF-16 (WriteConsoleW)
    // rather than as bytes in its code page.
    bool OutConsole = false;
    bool ErrConsole = false;
    // Renames then take SIGINT and SIGTERM (on Windows Ctrl+C and Ctrl+Break) as a
    // request to stop after the rename in progress, and a closed standard output
    // (SIGPIPE ignored, EPIPE) likewise.
    bool HandleSignals = false;
    // For tests: "SIGNAL:N:WHEN" raises SIGNAL (a number; on Windows delivered as the
    // system would, see process::DeliverForTest) at the Nth rename of a run,
    // WHEN being "intent" (its intent written), "renamed" (made or failed, its outcome
    // not yet given to the journal) or "recorded" (outcome given to the journal, which
    // writes it with the next record, and its record printed).
    std::string TestSignal;
};

// Runs one command line (the arguments after the program name). Standard input is
// read for "--from-list -".
int RunCli(const std::vector<std::string>& args, const CliIo& io);

// The error text for standard error, one line a failure: each carriage return (a new
// line in the window's error box) becomes a space, and a newline ends it.
std::string ErrorLine(const std::string& message);

} // namespace plavun::cli
