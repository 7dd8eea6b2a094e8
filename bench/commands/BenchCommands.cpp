// Times the check and rename commands on a generated tree and the result list on a
// million items, printing each figure beside the peer it is measured against:
//   check (scan, filter, fill, check all) over a bare scan of the same tree,
//   the list's bytes per item beyond the path bytes,
//   filling a list of 1,000,000 items and painting it the first time,
//   renames per second against a bare renameat2 loop over as many files.
//
// bench_commands [ENTRIES]   (default 200000; the tree goes to a temporary directory)

#include "CheckListData.h"
#include "Commands.h"
#include "RzControls.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Touch(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    }
}

// About `entries` entries, 50 files to a directory, three levels, one file name in
// three with diacritics. Directory names stay plain so that every listed entry can be
// renamed in one run and the rename rate counts only renames that happen.
void BuildTree(const std::string& root, std::size_t entries) {
    std::size_t made = 0, serial = 0;
    auto name = [&](const char* stem) {
        ++serial;
        const bool marked = serial % 3 == 0 && stem[0] == 'f';
        return (marked ? std::string("Žltý_") : std::string("plain_")) + stem +
               std::to_string(serial);
    };
    for (int a = 0; made < entries; ++a) {
        const std::string da = root + "/" + name("a");
        mkdir(da.c_str(), 0755);
        ++made;
        for (int b = 0; b < 20 && made < entries; ++b) {
            const std::string db = da + "/" + name("b");
            mkdir(db.c_str(), 0755);
            ++made;
            for (int f = 0; f < 50 && made < entries; ++f, ++made) {
                Touch(db + "/" + name("f") + ".txt");
            }
        }
    }
}

template <class F> double MedianOf(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(Seconds(start));
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::string root = (std::filesystem::temp_directory_path() / "plavun-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    BuildTree(root, entries);

    // The check against a bare scan, taking turns, median of five each.
    TZarnDirScanner bare;
    bare.Directory = root;
    bare.Recursive = true;
    std::size_t found = 0;
    bare.OnFileFind = bare.OnDirFind = [&](TZarnDirScanner*, const TFileDirInfo&) { ++found; };
    TZarnDirScanner scanner;
    TCheckListData list;
    scanner.OnFileFind = scanner.OnDirFind = [&](TZarnDirScanner*, const TFileDirInfo& info) {
        plavun::ListIfDiacritics(list, true, info);
    };
    std::size_t boxes = 0;
    const plavun::TErrorSink sink = [&](const std::string&) { ++boxes; };
    std::vector<double> scanTimes, checkTimes;
    for (int i = 0; i < 5; ++i) {
        found = 0;
        scanTimes.push_back(MedianOf(1, [&] { bare.Scan(); }));
        checkTimes.push_back(
            MedianOf(1, [&] { plavun::RunCheck(root, true, scanner, list, sink); }));
    }
    std::size_t pathBytes = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        pathBytes += list.Text(i).size();
    }
    std::printf("tree: %zu entries, %zu with diacritics\n", found, list.Count());
    std::printf("check: %.3f s, bare scan: %.3f s, ratio %.2f (target <= 1.15)\n",
                Median(checkTimes), Median(scanTimes), Median(checkTimes) / Median(scanTimes));
    std::printf("list: %.1f bytes per item beyond %zu path bytes (target <= 48)\n",
                double(list.OverheadBytes()) / double(list.Count()), pathBytes);

    // A million paths, as a scan would have them, into the window's list, then its
    // first paint.
    {
        std::vector<std::string> paths;
        paths.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            paths.push_back("/home/jana/Dokumenty/Účty/2024/faktúra č. " + std::to_string(i) +
                            ".pdf");
        }
        TRzCheckList view;
        view.resize(361, 217);
        const auto start = Clock::now();
        TCheckListData& items = view.Items();
        items.BeginUpdate();
        for (const std::string& path : paths) {
            items.Add(path);
        }
        items.CheckAll();
        items.EndUpdate();
        const double filled = Seconds(start);
        view.show();
        const QPixmap shot = view.grab();
        std::printf("list of 1,000,000 items filled in %.3f s and painted in %.3f s in all "
                    "(target < 0.2), %.1f bytes per item beyond the paths\n",
                    filled, Seconds(start), double(items.OverheadBytes()) / 1e6);
        (void)shot;
    }

    // Renames: the command over every listed item, then a bare renameat2 loop that
    // puts the same entries back under their old names, in the same directories.
    std::vector<std::string> oldNames;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        oldNames.emplace_back(list.Text(i));
    }
    const std::size_t toRename = list.Count();
    auto start = Clock::now();
    const std::size_t failures = plavun::RunRename(list, root, sink);
    const double renameSeconds = Seconds(start);

    std::vector<std::string> newNames;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        newNames.emplace_back(list.Text(i));
    }
    start = Clock::now();
    for (std::size_t i = 0; i < toRename; ++i) {
        syscall(SYS_renameat2, AT_FDCWD, newNames[i].c_str(), AT_FDCWD, oldNames[i].c_str(), 1u);
    }
    const double loopSeconds = Seconds(start);
    std::printf("rename: %zu items (%zu failed) at %.0f per second, bare renameat2 %.0f per "
                "second, ratio %.2f (target >= 0.9)\n",
                toRename, failures, double(toRename) / renameSeconds,
                double(toRename) / loopSeconds, loopSeconds / renameSeconds);

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
