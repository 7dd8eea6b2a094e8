#pragma once
// Transitional: removed once cli/ and rename/ take plavun::Result<void> from the moves.
// The old shape of a move's result, built from the new one, for the code that still reads
// its fields.

#include <string>
#include <utility>

#include "core/Result.h"

namespace plavun::fs {

struct RenameResult {
    bool Ok = false;
    int Error = 0;      // errno of the failure, 0 on success
    std::string Reason; // the system's text for Error, empty on success

    RenameResult(bool ok, int error, std::string reason)
        : Ok(ok), Error(error), Reason(std::move(reason)) {}
    RenameResult(const Result<void>& result)
        : Ok(result.Ok()), Error(result.Error().Code), Reason(result.Error().Reason) {}
};

} // namespace plavun::fs
