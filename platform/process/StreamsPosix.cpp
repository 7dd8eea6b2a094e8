// The standard streams on POSIX systems: isatty and the locale's character set.

#include "process/Streams.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace plavun::process {

StandardStreams::StandardStreams() {
    kinds_.OutTerminal = isatty(STDOUT_FILENO) == 1;
    kinds_.ErrTerminal = isatty(STDERR_FILENO) == 1;
    // Only to learn the terminal's character set; the program runs in the C locale.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        kinds_.Utf8Terminal = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        std::setlocale(LC_CTYPE, "C");
    }
}

StandardStreams::~StandardStreams() = default;

int WriteStream(std::FILE* file, bool, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    return 0;
}

} // namespace plavun::process
