// plavun-cli: the check and rename commands of Plavun from a shell.

#include "cli/CliRun.h"
#include "cli/CliText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/Utf16.h"

#include "win32/Errors.h"
#include "win32/Wide.h"
#include "win32/Win32.h"
#include <fcntl.h>
#include <io.h>
#else
#include <langinfo.h>
#include <unistd.h>
#endif

namespace {

int Run(const std::vector<std::string>& args, plavun::cli::CliIo& io) {
    io.HandleSignals = true;
    if (const char* hook = std::getenv("PLAVUN_CLI_TEST_SIGNAL")) {
        io.TestSignal = hook;
    }
    if (!io.OutIsTerminal && !io.OutConsole) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    try {
        return plavun::cli::RunCli(args, io);
    } catch (const std::exception& e) {
        const std::string text = plavun::cli::InternalErrorMessage(e.what());
        std::fputs(text.c_str(), stderr);
        return plavun::cli::kExitUsage;
    }
}

#ifdef _WIN32

// The console a standard stream is, if it is one; null for a pipe or a file.
HANDLE ConsoleOf(std::FILE* file, DWORD& mode) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetConsoleMode(handle, &mode) == 0) {
        return nullptr;
    }
    return handle;
}

// Virtual-terminal mode on a console's output while it lives (the mode it had given
// back at the end), for the progress line's "erase to end of line".
class VirtualTerminal {
public:
    explicit VirtualTerminal(std::FILE* file) {
        DWORD mode = 0;
        console_ = ConsoleOf(file, mode);
        if (console_ == nullptr) {
            return;
        }
        oldMode_ = mode;
        if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
            enabled_ = true;
            console_ = nullptr; // nothing to give back
            return;
        }
        enabled_ = SetConsoleMode(console_, mode | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        if (!enabled_) {
            console_ = nullptr;
        }
    }
    ~VirtualTerminal() {
        if (console_ != nullptr) {
            SetConsoleMode(console_, oldMode_);
        }
    }
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    bool Enabled() const { return enabled_; }

private:
    HANDLE console_ = nullptr;
    DWORD oldMode_ = 0;
    bool enabled_ = false;
};

} // namespace

// The arguments come as UTF-16 (the narrow ones would be in the ANSI code page, every
// letter outside it a '?'), and become UTF-8.
int wmain(int argc, wchar_t** argv) {
    // Bytes in and out as they are: no CR before each LF, no end of input at a ^Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::optional<std::string> arg = plavun::utf16::Utf8FromWide(argv[i]);
        if (!arg) {
            const std::string text = plavun::cli::BadArgumentMessage(static_cast<std::size_t>(i));
            std::fwrite(text.data(), 1, text.size(), stderr);
            return plavun::cli::kExitUsage;
        }
        args.push_back(std::move(*arg));
    }
    plavun::cli::CliIo io;
    DWORD mode = 0;
    io.OutConsole = ConsoleOf(stdout, mode) != nullptr;
    io.ErrConsole = ConsoleOf(stderr, mode) != nullptr;
    io.OutIsTerminal = io.OutConsole;
    // A console shows every letter it is given as UTF-16.
    io.Utf8Terminal = true;
    // The progress line only where its control sequences are understood.
    const VirtualTerminal terminal(stderr);
    io.ErrIsTerminal = io.ErrConsole && terminal.Enabled();
    return Run(args, io);
}

#else

} // namespace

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
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Run(args, io);
}

#endif
