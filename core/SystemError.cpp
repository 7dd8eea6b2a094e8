#include "core/SystemError.h"

#include <cstring>

namespace plavun {

Failure ErrnoFailure(int error) {
    // strerror answers each thread from a buffer of its own, both in glibc (since 2.32)
    // and in the Windows C library.
    return Failure{error, std::strerror(error)};
}

} // namespace plavun
