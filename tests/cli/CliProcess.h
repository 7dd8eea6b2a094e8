#pragma once
// Runs the built plavun-cli with arguments and standard input, collecting its exit
// status, standard output and standard error: fork and exec with pipes on POSIX
// systems (CliProcessPosix.cpp), CreateProcessW with pipes on Windows
// (CliProcessWindows.cpp).

#include <cstddef>
#include <string>
#include <vector>

namespace plavun::test {

struct CliResult {
    int Status = -1; // the exit status, or -1 when the program did not exit normally
    int Signal = 0;  // the signal that ended it, if one did (never on Windows)
    std::string Out;
    std::string Err;
};

// Every run gets XDG_STATE_HOME (on Windows LOCALAPPDATA too) set to a directory of the
// test program's own (removed when it ends), so default journals never reach the
// user's; `env` adds or overrides variables ("NAME=value").
CliResult RunCli(const std::vector<std::string>& args, const std::string& input = {},
                 const std::vector<std::string>& env = {});

// The same in the working directory `cwd` (on Windows `env` may also give other drives'
// current directories: "=D:=D:\\Účty").
CliResult RunCliIn(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {});

// The same with standard output a pipe whose reading end is closed before the
// program starts, as when the reader has gone away.
CliResult RunCliIntoClosedPipe(const std::vector<std::string>& args,
                               const std::vector<std::string>& env = {});

// The same with standard input, output and error a pseudo-terminal (in Out, as the
// terminal received it: each newline as "\r\n"). POSIX systems only.
CliResult RunCliOnTerminal(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {});

// The same with the standard descriptors in `closed` (bit 0 for standard input, 1 for
// output, 2 for error) closed when the program starts, as `<&- >&- 2>&-` leave them;
// what the program writes there is lost, so Out or Err stays empty. POSIX systems only.
CliResult RunCliWithClosedStreams(const std::vector<std::string>& args, unsigned closed);

// The same with the program's address space limited to `bytes` (RLIMIT_AS), so that
// it runs out of memory early. POSIX systems only.
CliResult RunCliWithMemoryLimit(const std::vector<std::string>& args, std::size_t bytes);

// Whether the unprivileged user of RunUnprivileged (support/Unprivileged.h) may start
// the built plavun-cli: not when a folder above the build tree lets only its owner in,
// as a checkout in a folder made by mktemp -d does. Never on Windows, which has no
// such user.
bool CliRunsUnprivileged();

// The same with the arguments as UTF-16, which may hold what UTF-8 cannot (an
// unpaired surrogate). Windows only.
CliResult RunCliWide(const std::vector<std::wstring>& args,
                     const std::vector<std::string>& env = {});

// What every run gets unless `env` says otherwise: the Slovak locale (LC_ALL; on POSIX
// systems the one the build made, through LOCPATH), no LANGUAGE, so that messages come
// in Slovak as the tests expect them; a test sets LC_ALL=C or LANGUAGE for others.
std::vector<std::string> LanguageSettings();

// The XDG_STATE_HOME the runs get.
const std::string& StateHome();

} // namespace plavun::test
