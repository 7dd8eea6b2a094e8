// wmain's UTF-16 arguments as UTF-8.

#include "process/Arguments.h"

#include "win32/Wide.h"

#include <optional>

namespace plavun::process {

Arguments ArgumentsOf(int argc, wchar_t** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::optional<std::string> arg = utf16::Utf8FromWide(argv[i]);
        if (!arg) {
            // The count starts from the program's name at 0, so a bad second argument gives Bad 2
            // and leaves only the first in Values.
            arguments.Bad = static_cast<std::size_t>(i);
            break;
        }
        arguments.Values.push_back(std::move(*arg));
    }
    return arguments;
}

} // namespace plavun::process
