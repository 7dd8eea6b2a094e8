/*
 * Copies main's arguments byte for byte without checking them, so Bad stays 0.
 */
#include "process/Arguments.h"

namespace plavun::process {

Arguments ArgumentsOf(int argc, char** argv) {
    Arguments arguments;
    if (argc > 1) {
        arguments.Values.assign(argv + 1, argv + argc);
    }
    return arguments;
}

} // namespace plavun::process
