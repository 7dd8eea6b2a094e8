// What a file being read does alike on every platform: its descriptor handed on when
// it moves, and closed with it (InputFilePosix.cpp, InputFileWin.cpp do the rest).

#include "fs/InputFile.h"

#include <utility>

namespace plavun::fs {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

InputFile::~InputFile() {
    Close();
}

} // namespace plavun::fs
