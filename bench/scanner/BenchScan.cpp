// Times whole recursive scans of one directory with handlers that do nothing, and
// prints what the scanner's two lists hold beyond the bytes of the paths themselves.
//
//   bench_scan DIRECTORY [RUNS]

#include "ZarnDirScanner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

namespace {

struct Held {
    std::size_t entries = 0;
    std::size_t pathBytes = 0;
    std::size_t bytes = 0; // everything the lists hold, path bytes included

    void Add(const TFileDirInfoArray& list) {
        bytes += list.StorageBytes();
        for (const TFileDirInfo& info : list) {
            ++entries;
            pathBytes += info.FullName.size();
            if (info.FullName.capacity() > 15) {
                // The heap block and the allocator's own word in front of it.
                bytes += malloc_usable_size(const_cast<char*>(info.FullName.data())) +
                         sizeof(std::size_t);
            }
        }
    }
};

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const long rssBefore = PeakRssKiB();

    TZarnDirScanner scanner;
    scanner.Directory = argv[1];
    scanner.Recursive = true;
    scanner.OnFileFind = [](TZarnDirScanner*, const TFileDirInfo&) {};
    scanner.OnDirFind = [](TZarnDirScanner*, const TFileDirInfo&) {};
    // The list handlers only keep the lists, which stay valid until the next scan;
    // they are measured once the scan has returned.
    const TFileDirInfoArray* dirs = nullptr;
    const TFileDirInfoArray* files = nullptr;
    scanner.OnGetDirList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) { dirs = &list; };
    scanner.OnGetFileList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) { files = &list; };

    for (int run = 1; run <= runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!scanner.Scan()) {
            std::fprintf(stderr, "%s: not a directory\n", argv[1]);
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        Held held;
        held.Add(*dirs);
        held.Add(*files);
        const std::size_t n = held.entries > 0 ? held.entries : 1;
        const long peak = PeakRssKiB();
        std::printf("run %d: %zu entries, %.4f s, %.1f bytes/entry held beyond path bytes "
                    "(%.1f path bytes/entry), peak RSS %ld KiB (%.1f bytes/entry above start)\n",
                    run, held.entries, took.count(),
                    static_cast<double>(held.bytes - held.pathBytes) / n,
                    static_cast<double>(held.pathBytes) / n, peak,
                    static_cast<double>(peak - rssBefore) * 1024 / n);
        std::printf("RESULT entries=%zu seconds=%.6f held_beyond_path=%.2f path_bytes=%.2f "
                    "peak_rss_per_entry=%.2f\n",
                    held.entries, took.count(),
                    static_cast<double>(held.bytes - held.pathBytes) / n,
                    static_cast<double>(held.pathBytes) / n,
                    static_cast<double>(peak - rssBefore) * 1024 / n);
        std::fflush(stdout);
    }
    return 0;
}
