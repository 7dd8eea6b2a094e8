// plavun-cli: the check and rename commands of Plavun from a shell.

#include "cli/CliRun.h"
#include "cli/CliText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <langinfo.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    plavun::cli::CliIo io;
    io.OutIsTerminal = isatty(STDOUT_FILENO) == 1;
    io.ErrIsTerminal = isatty(STDERR_FILENO) == 1;
    // Only to learn the terminal's character set; the program runs in the C locale.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        io.Utf8Terminal = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        std::setlocale(LC_CTYPE, "C");
    } else {
        io.Utf8Terminal = false;
    }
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
