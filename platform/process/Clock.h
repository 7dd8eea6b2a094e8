#pragma once
// The time, as the system's clock tells it.

#include <time.h> // timespec, which the Windows C library has in no namespace std

namespace plavun::process {

// The time now (UTC).
timespec Now();

} // namespace plavun::process
