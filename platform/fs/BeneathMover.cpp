#include "BeneathMover.h"

#include <cerrno>

namespace plavun::fs {

struct BeneathMover::State {
    std::string OldBase;
    std::string NewBase;
};

BeneathMover::BeneathMover(std::string oldBase, std::string newBase)
    : state_(std::make_unique<State>(State{std::move(oldBase), std::move(newBase)})) {}

BeneathMover::~BeneathMover() = default;

RenameResult BeneathMover::Move(std::string_view oldPath, std::string_view newPath) {
    return MoveFile(std::string(oldPath), std::string(newPath));
}

} // namespace plavun::fs
