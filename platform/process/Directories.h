#pragma once
// The directories a process starts from: its working directory (and on Windows each
// drive's current one) and the one where programs keep what they record for the user.
// UTF-8, empty when the system does not tell.

#include <string>

namespace plavun::process {

// The working directory.
std::string CurrentDirectory();

// Windows: the current directory of drive `drive` (a letter), as a path "C:foo" is
// read against; empty when there is none. Elsewhere always empty.
std::string DriveDirectory(char drive);

// Where programs keep their state for the user: $XDG_STATE_HOME when it is absolute,
// else ~/.local/state; on Windows %LOCALAPPDATA% when it is absolute, else
// %USERPROFILE%\AppData\Local. Empty when none of them is known.
std::string StateDirectory();

} // namespace plavun::process
