/*
 * Windows counterpart that never calls the body and returns an empty result.
 */
#include "support/Unprivileged.h"

namespace plavun::test {

std::optional<int> RunUnprivileged(const std::function<int()>&) {
    return std::nullopt;
}

} // namespace plavun::test
