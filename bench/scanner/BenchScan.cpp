// Times whole recursive scans of one directory with find handlers that only count,
// as the window and the command line have them (no list handlers, so no lists), and
// prints the peak memory per entry. With --lists it also takes the two lists and
// prints what they hold per entry, the paths' bytes included. With --check the
// find handlers are the check command's instead (the name test, every entry with
// diacritics listed in a check list, then all checked), as the window's check has
// them without the window.
//
//   bench_scan [-j THREADS] [--lists] [--check] DIRECTORY [RUNS]
//
// THREADS is the enumeration's thread setting (0, the default: as many as pay; 1:
// the single-thread walk).

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "checklist/CheckListData.h"
#include "commands/Commands.h"

#include "fs/EnumerationSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace {

struct Held {
    std::size_t entries = 0;
    std::size_t pathBytes = 0;
    std::size_t bytes = 0; // everything the lists hold, path bytes included

    void Add(const TFileDirInfoArray& list) {
        bytes += list.HeldBytes();
        for (const TFileDirInfo& info : list) {
            ++entries;
            pathBytes += info.FullName.size();
        }
    }
};

// The CPU time of the calling thread: the walk's, which reports every entry in order
// (and reads a directory itself when no worker has).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    unsigned threads = 0;
    bool lists = false;
    bool check = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "-j") == 0 && arg + 1 < argc) {
            threads = static_cast<unsigned>(std::atoi(argv[++arg]));
        } else if (std::strcmp(argv[arg], "--lists") == 0) {
            lists = true;
        } else if (std::strcmp(argv[arg], "--check") == 0) {
            check = true;
        } else {
            break;
        }
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: %s [-j THREADS] [--lists] [--check] DIRECTORY [RUNS]\n",
                     argv[0]);
        return 2;
    }
    const char* directory = argv[arg];
    const int runs = arg + 1 < argc ? std::max(1, std::atoi(argv[arg + 1])) : 1;
    const long rssBefore = PeakRssKiB();

    TZarnDirScanner scanner;
    scanner.Directory = directory;
    scanner.Recursive = true;
    plavun::scanner::Enumeration(scanner).Threads = threads;
    std::size_t found = 0;
    std::size_t foundPathBytes = 0;
    scanner.OnFileFind = [&](TZarnDirScanner*, const TFileDirInfo& info) {
        ++found;
        foundPathBytes += info.FullName.size();
    };
    scanner.OnDirFind = scanner.OnFileFind;
    plavun::checklist::CheckListData checkList;
    if (check) {
        plavun::commands::ListFindsInto(scanner, checkList,
                                        {[] { return true; }, [] { return true; },
                                         [&](const TFileDirInfo& info, bool, bool) {
                                             ++found;
                                             foundPathBytes += info.FullName.size();
                                         }});
    }
    // The list handlers only keep the lists, which stay valid until the next scan;
    // they are measured once the scan has returned.
    const TFileDirInfoArray* dirs = nullptr;
    const TFileDirInfoArray* files = nullptr;
    if (lists) {
        scanner.OnGetDirList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) {
            dirs = &list;
        };
        scanner.OnGetFileList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) {
            files = &list;
        };
    }

    for (int run = 1; run <= runs; ++run) {
        found = 0;
        foundPathBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const bool scanned = check ? plavun::commands::RunCheck(directory, true, scanner, checkList,
                                                                [](const std::string&) {})
                                   : scanner.Scan();
        if (!scanned) {
            std::fprintf(stderr, "%s: not a directory\n", directory);
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double walkCpu = ThreadCpuSeconds() - cpuStart;
        Held held;
        if (lists) {
            held.Add(*dirs);
            held.Add(*files);
        } else if (check) {
            held.entries = checkList.Count();
            held.pathBytes = foundPathBytes; // every entry is listed in the benchmark's trees
            held.bytes = checkList.HeldBytes();
        } else {
            held.entries = found;
            held.pathBytes = foundPathBytes;
            held.bytes = 0; // no list
        }
        const std::size_t n = held.entries > 0 ? held.entries : 1;
        const long peak = PeakRssKiB();
        std::printf("run %d: %zu entries, %.4f s, %.1f bytes/entry held, the paths included "
                    "(%.1f path bytes/entry), peak RSS %ld KiB (%.1f bytes/entry above start)\n",
                    run, held.entries, took.count(), static_cast<double>(held.bytes) / n,
                    static_cast<double>(held.pathBytes) / n, peak,
                    static_cast<double>(peak - rssBefore) * 1024 / n);
        std::printf("walk thread busy %.4f s, %.0f %% of the scan\n", walkCpu,
                    100 * walkCpu / took.count());
        std::printf("RESULT entries=%zu seconds=%.6f walk_cpu=%.6f held=%.2f path_bytes=%.2f "
                    "peak_rss_per_entry=%.2f\n",
                    held.entries, took.count(), walkCpu, static_cast<double>(held.bytes) / n,
                    static_cast<double>(held.pathBytes) / n,
                    static_cast<double>(peak - rssBefore) * 1024 / n);
        std::fflush(stdout);
    }
    return 0;
}
