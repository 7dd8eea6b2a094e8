// The standard streams on Windows: binary mode, consoles told by GetConsoleMode and
// written with WriteConsoleW, virtual-terminal mode for the progress line.

#include "process/Streams.h"

#include "win32/Errors.h"
#include "win32/Win32.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace plavun::process {

namespace {

// The console a standard stream is, if it is one; null for a pipe or a file.
HANDLE ConsoleOf(std::FILE* file, DWORD& mode) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetConsoleMode(handle, &mode) == 0) {
        return nullptr;
    }
    return handle;
}

} // namespace

StandardStreams::StandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    kinds_.OutConsole = ConsoleOf(stdout, mode) != nullptr;
    kinds_.OutTerminal = kinds_.OutConsole;
    // A console shows every letter it is given as UTF-16.
    kinds_.Utf8Terminal = true;
    const HANDLE err = ConsoleOf(stderr, mode);
    kinds_.ErrConsole = err != nullptr;
    if (err == nullptr) {
        return;
    }
    // The progress line only where its control sequences are understood.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        kinds_.ErrTerminal = true;
        return;
    }
    if (SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) !=
        0) {
        kinds_.ErrTerminal = true;
        console_ = err;
        oldMode_ = mode;
    }
}

StandardStreams::~StandardStreams() {
    if (console_ != nullptr) {
        SetConsoleMode(static_cast<HANDLE>(console_), static_cast<DWORD>(oldMode_));
    }
}

int WriteStream(std::FILE* file, bool console, std::string_view text) {
    if (!console) {
        std::fwrite(text.data(), 1, text.size(), file);
        return 0;
    }
    std::fflush(file);
    if (text.empty()) {
        return 0;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Without MB_ERR_INVALID_CHARS a byte that is not UTF-8 becomes U+FFFD; the
    // program has shown every name in its display form before this.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(kPiece, text.size() - at);
        // A piece ends before a UTF-8 sequence, never inside one.
        while (at + size < text.size() && size > 0 &&
               (static_cast<unsigned char>(text[at + size]) & 0xC0) == 0x80) {
            --size;
        }
        if (size == 0) {
            size = std::min(kPiece, text.size() - at);
        }
        const int units =
            MultiByteToWideChar(CP_UTF8, 0, text.data() + at, static_cast<int>(size), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data() + at, static_cast<int>(size), wide.data(),
                            units);
        at += size;
        for (std::size_t done = 0; done < wide.size();) {
            // Old consoles take at most some 32 KiB a call.
            const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (WriteConsoleW(handle, wide.data() + done, ask, &written, nullptr) == 0 ||
                written == 0) {
                return LastWin32Errno();
            }
            done += written;
        }
    }
    return 0;
}

} // namespace plavun::process
