#pragma once
// Transitional: removed once cli/ and rename/ use the new names.
// The commands moved from plavun:: to plavun::commands:: and TErrorSink became ErrorSink.

namespace plavun {
using TErrorSink = commands::ErrorSink;
using commands::ListFindsInto;
using commands::RenameFailedMessage;
using commands::RunCheck;
using commands::RunRename;
} // namespace plavun
