// What both platforms ask of an entry through Probe.

#include "fs/Entry.h"
#include "fs/FileSystem.h"

namespace plavun::fs {

bool Exists(const std::string& path) {
    return Probe(path).Ok();
}

bool DirectoryExists(const std::string& path) {
    const Result<EntryStatus> entry = Probe(path, Links::Follow);
    return entry.Ok() && entry.Value().Kind == EntryKind::Directory;
}

} // namespace plavun::fs
