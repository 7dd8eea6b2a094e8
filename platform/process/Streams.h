#pragma once
// The standard streams of a command-line program: what each of them is (a terminal, a
// console), set up for the program while it runs, and text written to them so that a
// Windows console shows every letter whatever its code page.

#include <cstdio>
#include <string_view>

namespace plavun::process {

struct StreamKinds {
    bool OutTerminal = false; // standard output shows to a person (a terminal, a console)
    bool ErrTerminal = false; // standard error does, and takes the control sequences of a
                              // progress line
    bool OutConsole = false;  // Windows: a console, which WriteStream writes as UTF-16
    bool ErrConsole = false;
    bool Utf8Terminal = false; // what the terminal shows is read as UTF-8
};

// The standard streams, set up while this lives.
//   POSIX:   each looked at with isatty; the terminal's character set is the locale's
//            (read once: the program itself runs in the C locale).
//   Windows: the three in binary mode (bytes in and out as they are: no CR before each
//            LF, no end of input at a ^Z); output and error told to be consoles, which
//            show every letter they are given (so UTF-8 in effect); a console's error
//            stream in virtual-terminal mode for the progress line's "erase to end of
//            line", the mode it had given back at the end.
class StandardStreams {
public:
    StandardStreams();
    ~StandardStreams();
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    const StreamKinds& Kinds() const { return kinds_; }

private:
    StreamKinds kinds_;
    void* console_ = nullptr; // Windows: the console whose mode goes back
    unsigned long oldMode_ = 0;
};

// Writes text to a standard stream: into the C library's buffer, or, when `console`
// (on Windows, a stream that is a console), straight to the console as UTF-16 (bytes
// that are not UTF-8 showing as U+FFFD), after whatever the buffer held. Returns 0, or
// the errno value of a failed console write; a failed buffered write shows in
// ferror(file).
int WriteStream(std::FILE* file, bool console, std::string_view text);

} // namespace plavun::process
