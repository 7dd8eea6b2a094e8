#pragma once
// A program's arguments as UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace plavun::process {

struct Arguments {
    std::vector<std::string> Values; // the arguments after the program's name
    // The first argument (1 for the one after the program's name) that has no UTF-8
    // form, 0 when all have one; Values then holds those before it.
    std::size_t Bad = 0;
};

// main's arguments, bytes as they are.
Arguments ArgumentsOf(int argc, char** argv);
// wmain's (Windows, where wchar_t is UTF-16 and only wmain is given them whole; the
// narrow ones are in the ANSI code page, every letter outside it a '?'). An argument
// with an unpaired surrogate has no UTF-8 form.
Arguments ArgumentsOf(int argc, wchar_t** argv);

} // namespace plavun::process
