/*
 * Converts between whole TFileDirInfo values and the compact records kept for them: push_back
 * packs the attributes into bits and hands the path to store_, and operator[] rebuilds both on
 * every read.
 */
#include "Zarn_DirScanner/FileDirInfo.h"

#include <stdexcept>

namespace {

enum Flag : std::uint8_t { kReadOnly = 1, kHidden = 2, kSysFile = 4, kArchive = 8 };

} // namespace

TFileDirInfo TFileDirInfoArray::operator[](size_type i) const {
    const Record& r = records_[i];
    return TFileDirInfo{
        r.Time,
        r.Size,
        (r.Flags & kReadOnly) != 0,
        (r.Flags & kHidden) != 0,
        (r.Flags & kSysFile) != 0,
        (r.Flags & kArchive) != 0,
        store_.Path(r.Directory, r.Name, r.Length),
    };
}

TFileDirInfo TFileDirInfoArray::at(size_type i) const {
    if (i >= size()) {
        throw std::out_of_range("TFileDirInfoArray index out of range");
    }
    return (*this)[i];
}

void TFileDirInfoArray::push_back(const TFileDirInfo& info) {
    Record r;
    r.Time = info.Time;
    r.Size = info.Size;
    // A read-only archive entry becomes 1 | 8 = 9.
    r.Flags =
        static_cast<std::uint8_t>((info.ReadOnly ? kReadOnly : 0) | (info.Hidden ? kHidden : 0) |
                                  (info.SysFile ? kSysFile : 0) | (info.Archive ? kArchive : 0));
    std::string_view name;
    // This call fills in name, so it must precede both Store and the length.
    r.Directory = store_.DirectoryOf(info.FullName, name);
    r.Name = store_.Store(name);
    r.Length = static_cast<std::uint16_t>(name.size());
    records_.push_back(r);
}

// Records refer to pieces of store_, so the two are emptied together.
void TFileDirInfoArray::clear() {
    records_.clear();
    store_.Clear();
}

TFileDirInfoArray::size_type TFileDirInfoArray::HeldBytes() const {
    return records_.StorageBytes() + store_.HeldBytes();
}
