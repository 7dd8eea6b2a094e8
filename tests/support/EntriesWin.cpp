/*
 * Builds the test entries with Win32 calls, mostly through the Win32Fixture helpers, which take
 * UTF-8 paths and use their long form. Attribute changes start from the entry's current bits, so
 * setting one keeps others such as hidden or system.
 */
#include "support/Entries.h"

#include "support/Win32Fixture.h"

#include <bit>

namespace plavun::test {

bool MakeHidden(const std::string& path) {
    return SetAttributes(path, FILE_ATTRIBUTE_HIDDEN);
}

bool MakeDirectoryLink(const std::string& link, const std::string& target) {
    return MakeJunction(link, target);
}

bool MakeDirectorySymbolicLink(const std::string& link, const std::string& target) {
    // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, which older headers lack.
    constexpr DWORD kUnprivileged = 0x2;
    if (!CreateSymbolicLinkW(Long(link).c_str(), Long(target).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged)) {
        return false;
    }
    // Wine answers success and makes nothing.
    const DWORD attributes = Attributes(link);
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the reparse test, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeSpecial(const std::string& path) {
    // The name must be free: MakeFile fails when the file already exists.
    return MakeFile(Long(path)) && SetAttributes(path, FILE_ATTRIBUTE_SYSTEM);
}

bool MarkArchived(const std::string& path) {
    return SetAttributes(path, FILE_ATTRIBUTE_ARCHIVE);
}

bool MarkReadOnly(const std::string& path, bool readOnly) {
    return readOnly ? SetAttributes(path, FILE_ATTRIBUTE_READONLY)
                    : SetAttributes(path, 0, FILE_ATTRIBUTE_READONLY);
}

bool SetWriteTime(const std::string& path, std::int64_t unixSeconds) {
    // Backup semantics lets CreateFileW open a directory too, so folders can be dated as well.
    const HANDLE file = CreateFileW(Long(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // 100 ns since 1601.
    const auto ticks = static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
    // FILETIME holds the count as two 32-bit halves, low first; Unix second 0 becomes 11644473600
    // * 10000000 ticks.
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // The null pointers leave the creation and access times as they are.
    const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    return set;
}

unsigned AffinityCpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return 0;
    }
    // Each set bit is one CPU, so a mask of binary 1011 gives 3.
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

} // namespace plavun::test
