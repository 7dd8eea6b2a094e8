// On Windows a file is opened as a handle of its own, never under the number of a
// standard stream, so a program started without one has nothing to fear (StandardStreams.h).

#include "fs/StandardStreams.h"

namespace plavun::fs {

void OpenStandardStreams() {}

} // namespace plavun::fs
