// The parts of the directory enumeration that are the same everywhere: the entries
// read, the masks they are kept for, and the test seam before a sub-directory opens.

#include "fs/DirectoryReader.h"

#include "fs/DirectoryOpen.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace plavun::fs {

namespace {
// A function-local static is built on first use, so it does not depend on the order of static
// initialisation. SetOpenSubdirectoryHook and OpenSubdirectory share it by reference, with no lock
// around the assignment or the call.
OpenSubdirectoryHook& Hook() {
    static OpenSubdirectoryHook hook;
    return hook;
}

// No byte of `text` is 0x80 or above: eight bytes at a time.
bool IsAscii(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        // Copied because the name may start at an unaligned address. Byte order does not matter,
        // since the mask tests every byte alike: 11 bytes take one word here and three turns of
        // the loop below.
        std::memcpy(&word, text.data() + i, sizeof word);
        seen |= word;
    }
    for (; i < text.size(); ++i) {
        seen |= static_cast<unsigned char>(text[i]);
    }
    return (seen & kHighBits) == 0;
}

} // namespace

void SetOpenSubdirectoryHook(OpenSubdirectoryHook hook) {
    Hook() = std::move(hook);
}

DirectoryHandle OpenSubdirectory(const DirectoryHandle& parent, const char* name) {
    if (const OpenSubdirectoryHook& hook = Hook()) {
        // A refusal is put in errno, so callers see it as they would a failed open.
        if (const int refused = hook(parent, name); refused != 0) {
            errno = refused;
            return DirectoryHandle();
        }
    }
    return OpenChildDirectory(parent, name);
}

// The member initialisers run first, so the Close() in the assignment finds nothing to give back.
DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept {
    *this = std::move(other);
}

void DirectoryContents::Add(std::string_view name, unsigned attributes, std::uint64_t size,
                            WriteTime written, double time, bool link) {
    DirEntry e;
    e.Size = size;
    e.Time = time;
    e.Written = written;
    // An offset, not a pointer, as names_ may move when it grows. After a first name "ab" and its
    // NUL, the next starts at 3.
    e.NameOffset = names_.size();
    e.NameLength = static_cast<std::uint16_t>(name.size());
    e.Attributes = static_cast<std::uint8_t>(attributes);
    e.AsciiName = IsAscii(name);
    e.Link = link;
    names_.insert(names_.end(), name.begin(), name.end());
    names_.push_back('\0');
    entries_.push_back(e);
}

DirectoryReader::DirectoryReader(const std::vector<unsigned>& masks, const WriteTimeClock& clock)
    : clock_(clock) {
    for (const unsigned mask : masks) {
        if (maskCount_ < std::size(masks_)) {
            masks_[maskCount_++] = mask;
        }
    }
}

DirectoryReader::DirectoryReader(const std::vector<unsigned>& masks)
    : DirectoryReader(masks, WriteTimeClock()) {}

DirectoryReader::DirectoryReader(std::initializer_list<unsigned> masks)
    : DirectoryReader(std::vector<unsigned>(masks)) {}

// One delivering mask is enough; without masks nothing is kept. The POSIX Read asks before the
// stat, from the entry's type, and again after it, from the mode.
bool DirectoryReader::Wanted(unsigned attributes) const {
    for (std::size_t i = 0; i < maskCount_; ++i) {
        if (Delivered(attributes, masks_[i])) {
            return true;
        }
    }
    return false;
}

} // namespace plavun::fs
