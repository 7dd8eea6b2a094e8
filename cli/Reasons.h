#pragma once
// Why something failed, in Slovak: plavun-cli's own texts for the errno values a rename
// or a directory read commonly meets, the system's text for the rest.

#include <string>

namespace plavun::cli {

// The Slovak text for `error`; strerror's text where the table has none.
std::string SlovakReason(int error);

} // namespace plavun::cli
