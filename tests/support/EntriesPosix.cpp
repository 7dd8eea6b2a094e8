/*
 * Builds unusual file-system entries and reads the CPU affinity with direct system calls; the
 * functions share no state and report failure through their result alone.
 */
#include "support/Entries.h"

#include "support/TempTree.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace plavun::test {

bool MakeHidden(const std::string& path) {
    return !paths::LastName(path).empty() && paths::LastName(path).front() == '.';
}

bool MakeDirectoryLink(const std::string& link, const std::string& target) {
    return symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeDirectorySymbolicLink(const std::string& link, const std::string& target) {
    return MakeDirectoryLink(link, target);
}

bool MakeSpecial(const std::string& path) {
    return mkfifo(path.c_str(), 0644) == 0;
}

bool MarkArchived(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MarkReadOnly(const std::string& path, bool readOnly) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    const mode_t mode = readOnly ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    // st_mode also carries the file type, so the mask keeps just the permission, set-id and sticky
    // bits.
    return chmod(path.c_str(), mode & 07777) == 0;
}

bool SetWriteTime(const std::string& path, std::int64_t unixSeconds) {
    // The first element is the access time, set one second before the write time.
    const timeval times[2] = {{unixSeconds - 1, 0}, {unixSeconds, 0}};
    return utimes(path.c_str(), times) == 0;
}

unsigned AffinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 asks about the calling thread; a result of 0 CPUs means the call failed.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
        return 0;
    }
    return static_cast<unsigned>(CPU_COUNT(&set));
}

} // namespace plavun::test
