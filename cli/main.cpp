// plavun-cli: the check and rename commands of Plavun from a shell.

#include "CliRun.h"
#include "CliText.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    plavun::cli::TCliIo io;
    io.OutIsTerminal = isatty(STDOUT_FILENO) == 1;
    io.ErrIsTerminal = isatty(STDERR_FILENO) == 1;
    io.HandleSignals = true;
    if (const char* hook = std::getenv("PLAVUN_CLI_TEST_SIGNAL")) {
        io.TestSignal = hook;
    }
    if (!io.OutIsTerminal) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return plavun::cli::RunCli(args, io);
    } catch (const std::exception& e) {
        const std::string text = plavun::cli::InternalErrorMessage(e.what());
        std::fputs(text.c_str(), stderr);
        return plavun::cli::kExitUsage;
    }
}
