#pragma once
// Stand-in for the move-file operation as the rename command uses it: renames an entry
// that a scan found below a chosen directory, acting only on that entry. The chosen
// directory (the old base) is taken as it stands, symbolic links and all, and so is
// the leading part the new paths start with in its place (the new base) as far as it
// is the old base's own; the components where the new base differs (the ones the run
// made plain) and every component below either base are resolved without following
// a link (ELOOP for a link in the new base), so a directory swapped for a link
// after the scan makes the rename fail instead of reaching outside. Nothing existing
// is ever replaced. On Windows a junction or a directory symbolic link (a reparse
// point) below a base counts as such a link, separators are '\' or '/', and the
// directories a move goes through are held against being renamed or replaced until
// the move is done (BeneathMoverWin.cpp).

#include "fs/DirectoryReader.h"
#include "fs/FileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plavun::fs {

// What a move that may have been killed between its steps left, as the disk shows it.
// Only a move where the file system refuses RENAME_NOREPLACE has steps (MoveFile.cpp);
// on Windows, and wherever the flag works, a move is one step and leaves Nothing or
// Made.
enum class MoveLeft {
    Nothing, // the old name only: not made (or put back)
    Made,    // the new name only: made
    Gone,    // neither name
    // Both names lead to the one file, which carries the mark of this very move: the
    // second name was made, the old one not yet removed.
    SecondName,
    // The old name, and at the new name a reservation made for this entry (or an
    // unmarked one made since the time asked about): the rename over it not yet made.
    Reserved,
    // A reservation at the new name, its entry no longer at the old one: the move was
    // killed after its rename failed (the entry taken elsewhere meanwhile).
    ReservedAlone,
    // Both names, the new one holding an empty file or directory that nothing tells
    // from one of the user's: maybe this move's reservation, unmarked.
    TakenByEmpty,
    // Both names, the new one nothing the move made.
    Taken,
};

class BeneathMover {
public:
    // oldBase: the directory the old paths lie below, as the user gave it (a trailing
    // '/' is allowed; empty means the root directory). newBase: what the new paths
    // begin with in its place (the old base made plain, or the old base itself).
    BeneathMover(std::string oldBase, std::string newBase);
    ~BeneathMover();
    BeneathMover(const BeneathMover&) = delete;
    BeneathMover& operator=(const BeneathMover&) = delete;

    // Renames oldPath to newPath. oldPath must be the old base, a separator, and a
    // relative path below it; newPath the same below the new base. Fails (without touching
    // anything) when a path does not lie below its base, when a component below a
    // base is a symbolic link or missing, when newPath exists, or as MoveFile does.
    Result<void> Move(std::string_view oldPath, std::string_view newPath);

    // Closes the directory descriptors kept from earlier moves, so that the next move
    // resolves its paths as they stand then (for a caller that pauses between moves,
    // as the window does while it shows a failure). On Windows nothing is kept between
    // moves, so each move resolves its paths as they stand then anyway.
    void ForgetDirectories();

    // Whether the new base can be reached as the moves reach it: 0, or the errno of
    // the failure, ELOOP when a component of it that the run made plain (where it
    // differs from the old base) is a symbolic link (on Windows a reparse point), whose
    // path `link` is then set to. For a plan shown beforehand.
    int NewBaseState(std::string& link);

    // The identity of the old (or with `newBase` the new) base as the moves reach it:
    // device and inode, on Windows the volume serial number and the file index. False
    // when it cannot be opened.
    bool BaseIdentity(bool newBase, DirectoryIdentity& identity);

    // Whether the entry `path` names is there (a link itself), `path` lying below the
    // old base (or with `newBase` the new one), resolved as a move resolves it: from
    // the base's descriptor, component by component, so that a path past PATH_MAX is
    // looked at like any other. False when it or a directory on its way is missing.
    bool Exists(std::string_view path, bool newBase);

    // Which base a path lies below.
    enum class Base { Old, New };

    // What a move from `from` (below base fromBase) to `to` (below toBase) that may
    // have been killed between its steps left, both paths resolved as Move resolves
    // them (Gone when a directory on the way is missing). An unmarked reservation is
    // taken for the move's own when its change time is `unmarkedSince` or later (the
    // start of the run whose journal names the move).
    MoveLeft Left(std::string_view from, Base fromBase, std::string_view to, Base toBase,
                  std::int64_t unmarkedSince);
    // Takes back what that move left at `to` (the second name or the reservation) and
    // its mark, so that only the old name is left; returns what it found.
    Result<MoveLeft> TakeBack(std::string_view from, Base fromBase, std::string_view to,
                              Base toBase, std::int64_t unmarkedSince);

    // From now on, the moves finish an interrupted move onto an unmarked reservation
    // made at `since` or later (seconds since 1970, UTC): for the undo of a run that
    // began then, whose journal names the moves. By default they take none.
    void TakeUnmarkedReservationsSince(std::int64_t since);

    // From now on, the moves act only in bases that are the directories these
    // identities describe (one not given is not checked), as BaseIdentity told them
    // before: each base is held from its first opening (the descriptor the identity
    // was read from, which every move starts from), and one opened later, or on
    // Windows held anew for each move, is checked first. A move whose base is another
    // directory fails with ENOENT, touching nothing.
    void ExpectBases(const std::optional<DirectoryIdentity>& oldBase,
                     const std::optional<DirectoryIdentity>& newBase);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace plavun::fs
