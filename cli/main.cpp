// plavun-cli: the check and rename commands of Plavun from a shell.

#include "cli/CliRun.h"
#include "cli/CliText.h"
#include "fs/StandardStreams.h"
#include "process/Arguments.h"
#include "process/Messages.h"
#include "process/Streams.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

int Run(const plavun::process::Arguments& args) {
    // Before anything is opened: a journal must never take the place of a closed
    // standard output or error.
    plavun::fs::OpenStandardStreams();
    plavun::process::StartMessages("plavun-cli");
    const plavun::process::StandardStreams streams;
    if (args.Bad != 0) {
        // Nothing is done rather than a mangled path used.
        const std::string text = plavun::cli::MessageText(plavun::cli::BadArgumentMessage(args.Bad),
                                                          streams.Kinds().Utf8Terminal);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return plavun::cli::kExitUsage;
    }
    const plavun::process::StreamKinds& kinds = streams.Kinds();
    plavun::cli::CliIo io;
    io.OutIsTerminal = kinds.OutTerminal;
    io.ErrIsTerminal = kinds.ErrTerminal;
    io.OutConsole = kinds.OutConsole;
    io.ErrConsole = kinds.ErrConsole;
    io.Utf8Terminal = kinds.Utf8Terminal;
    io.HandleSignals = true;
    if (const char* hook = std::getenv("PLAVUN_CLI_TEST_SIGNAL")) {
        io.TestSignal = hook;
    }
    if (!io.OutIsTerminal && !io.OutConsole) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    try {
        return plavun::cli::RunCli(args.Values, io);
    } catch (const std::bad_alloc&) {
        // What is done is done (and journaled); nothing more is started.
        const std::string text =
            plavun::cli::MessageText(plavun::cli::OutOfMemoryMessage(), io.Utf8Terminal);
        std::fputs(text.c_str(), stderr);
        return plavun::cli::kExitUsage;
    } catch (const std::exception& e) {
        const std::string text =
            plavun::cli::MessageText(plavun::cli::InternalErrorMessage(e.what()), io.Utf8Terminal);
        std::fputs(text.c_str(), stderr);
        return plavun::cli::kExitUsage;
    }
}

} // namespace

// On Windows the arguments come whole only to wmain, as UTF-16.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(plavun::process::ArgumentsOf(argc, argv));
}
#else
int main(int argc, char** argv) {
    return Run(plavun::process::ArgumentsOf(argc, argv));
}
#endif
