#pragma once
// Why something failed, in the user's language: plavun-cli's own texts for the error
// values a rename or a directory read meets (core/SystemError.h), the number for any
// other.

#include <string>

namespace plavun::cli {

// The text for error value `error`: a name the system refuses says so, a code of the
// system's own that the program knows no meaning for and an errno value without a text
// of its own are told as unknown, with their number.
std::string Reason(int error);

} // namespace plavun::cli
