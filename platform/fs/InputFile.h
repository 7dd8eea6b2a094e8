#pragma once
// A file read from its start to its end, or the program's standard input: opened by
// its UTF-8 name (on Windows by the UTF-16 form of it, and in binary mode, so that a
// ^Z is a byte like any other; standard input is put in binary mode at the start, see
// process/Streams.h). No child process inherits it.

#include "core/Result.h"

#include <cstddef>
#include <string>

namespace plavun::fs {

class InputFile {
public:
    // Opens `path` for reading: the errno value of the failure when it cannot.
    static Result<InputFile> Open(const std::string& path);
    static InputFile StandardInput();

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    // Closes the file it opened (standard input stays open).
    ~InputFile();

    // Reads up to `size` bytes into `buffer`: how many it read, 0 at the end (a read
    // that a signal interrupts is made again).
    Result<std::size_t> Read(char* buffer, std::size_t size);
    // Whether it is a regular file of more than `limit` bytes (so that a reader with a
    // limit refuses it unread).
    bool LargerThan(std::size_t limit) const;
    // The size of a regular file, to make room for it before reading; 0 for anything
    // else (a pipe, a terminal) or when it cannot be told.
    std::size_t SizeHint() const;

private:
    InputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
    void Close();

    int fd_ = -1; // a descriptor of the C library
    bool owned_ = false;
};

} // namespace plavun::fs
