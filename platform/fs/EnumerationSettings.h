#pragma once
// Settings of the directory enumeration: how many threads read ahead of a walk, and
// who hears of directories that could not be read.

#include <functional>
#include <string>
#include <string_view>

namespace plavun::fs {

// What a caller may choose about how directories are enumerated; none of it but
// Excluded changes what is enumerated or in which order.
struct EnumerationSettings {
    // Threads reading directories ahead of the walk: 0 takes DefaultReadThreads(),
    // 1 is the single-thread walk (the calling thread opens and reads every
    // directory itself, nothing ahead).
    unsigned Threads = 0;
    // Called on the walking thread for each directory that could not be opened or
    // read (whole or part way), with its path as the walk spells it and the errno.
    std::function<void(const std::string& path, int error)> OnUnreadable;
    // Called on the walking thread for each entry of a directory that was read but
    // could not be examined (its kind and attributes not told: on POSIX systems every
    // fstatat failure but ENOENT, which is an entry gone meanwhile), with its path as
    // the walk spells it and the errno. Such an entry is not reported otherwise.
    std::function<void(const std::string& path, int error)> OnUnexamined;
    // An entry whose name (the last component alone) this accepts is not enumerated: it
    // is neither reported nor, when it is a directory, entered, as if it were not there
    // (find's -prune). Called on the threads that read directories, several at once:
    // it must not change anything. Empty: nothing is left out.
    std::function<bool(std::string_view name)> Excluded;
    // Called on the walking thread for each entry reported as a file that is a symbolic
    // link (on Windows a reparse point: a symbolic link, a junction...), with its path
    // as the walk spells it, right before it is reported.
    std::function<void(const std::string& path)> OnLink;
};

// Threads past this many add less than a tenth here (measured with the scan
// benchmark on 15 CPUs: 8 threads 0.13 of the single-thread floor, 12 0.115, 15 0.11).
constexpr unsigned kMaxUsefulReadThreads = 12;

// The CPUs this process may run on (its affinity mask), at most
// kMaxUsefulReadThreads; at least 1.
unsigned DefaultReadThreads();

// The thread count a setting stands for (0: the default).
unsigned EffectiveReadThreads(unsigned setting);

} // namespace plavun::fs
