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

struct TCliIo {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool OutIsTerminal = false;
    bool ErrIsTerminal = false; // shows the progress line
};

// Runs one command line (the arguments after the program name). Standard input is
// read for "--from-list -".
int RunCli(const std::vector<std::string>& args, const TCliIo& io);

// The error text for standard error, one line a failure: each carriage return (a new
// line in the window's error box) becomes a space, and a newline ends it.
std::string ErrorLine(const std::string& message);

} // namespace plavun::cli
