#pragma once
// The names of errno values, as the C library knows them.

#include <string>

namespace plavun::process {

// The name of an errno value ("EEXIST"), empty for one without a name.
std::string ErrnoName(int error);

} // namespace plavun::process
