#pragma once
// The Slovak texts plavun-cli prints: help, version and its own messages.

#include <string>
#include <string_view>

namespace plavun::cli {

inline constexpr std::string_view kProgramName = "plavun-cli";

std::string HelpText();
std::string VersionText();

// "plavun-cli: MESSAGE" and a hint at --help, for a command line that was not understood.
std::string UsageError(std::string_view message);

// A --from-list path that the check did not list (display form of the path).
std::string NotListedMessage(std::string_view path);

// A --from-list file that could not be read.
std::string ListUnreadableMessage(std::string_view file, std::string_view reason);

// Standard output could not be written.
std::string WriteFailedMessage(std::string_view reason);

// An unexpected failure inside the program.
std::string InternalErrorMessage(std::string_view what);

} // namespace plavun::cli
