// The scan with directories read ahead on worker threads against the single-thread
// walk (-j 1): the same events, in the same order, with every field the same, and
// the same lists, on generated trees; and what happens when the walk stops early.
// Each generated tree is made once for the suite and scanned with every thread count
// (making each tree again for each scan took most of the suite's time), but for the
// one the scan itself changes, which is made afresh for each scan.

#include "ScannerRig.h"
#include "fs/DirectoryReader.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using plavun::test::Event;
using plavun::test::ExpectWalkOrder;
using plavun::test::ScannerRig;
using plavun::test::TempTree;

// Builds a tree below a root; returns the depth of a chain too deep for a path, if
// it made one (0 otherwise), so it can be removed from the inside.
using Builder = std::function<int(const std::string& root)>;

std::string Field(const TFileDirInfo& i, const std::string& root) {
    char time[32];
    std::snprintf(time, sizeof time, "%a", i.Time);
    return i.FullName.substr(root.size()) + " t=" + time + " s=" + std::to_string(i.Size) + " " +
           (i.ReadOnly ? "r" : "-") + (i.Hidden ? "h" : "-") + (i.SysFile ? "s" : "-") +
           (i.Archive ? "a" : "-");
}

// Removes everything below root, going down and back up through "..", so no path
// and no more than two descriptors are needed however deep the tree.
void RemoveDeep(const std::string& root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<std::string> below;
    while (fd >= 0) {
        DIR* dir = fdopendir(dup(fd));
        std::string subdir;
        std::vector<std::string> files;
        while (dirent* d = readdir(dir)) {
            const std::string name = d->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            if (d->d_type == DT_DIR) {
                subdir = name;
            } else {
                files.push_back(name);
            }
        }
        closedir(dir);
        for (const std::string& f : files) {
            unlinkat(fd, f.c_str(), 0);
        }
        if (!subdir.empty()) {
            const int next = openat(fd, subdir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            close(fd);
            fd = next;
            below.push_back(subdir);
            continue;
        }
        if (below.empty()) {
            break;
        }
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = parent;
        unlinkat(fd, below.back().c_str(), AT_REMOVEDIR);
        below.pop_back();
    }
    if (fd >= 0) {
        close(fd);
    }
}

// Gives every entry below root a last-write time that depends only on its name and
// depth (spread over fifty years, so both sides of many summer-time changes), so
// trees built twice report the same times. Walks down and back up through "..".
void SetTimes(const std::string& root) {
    struct Level {
        std::vector<std::string> subdirs;
        std::size_t next = 0;
    };
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<Level> levels;
    bool fresh = true;
    while (fd >= 0) {
        if (fresh) {
            Level level;
            DIR* dir = fdopendir(dup(fd));
            while (dirent* d = readdir(dir)) {
                const std::string name = d->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                const std::uint64_t h = std::hash<std::string>()(name) ^ (levels.size() * 7919);
                const timespec times[2] = {{0, UTIME_OMIT},
                                           {static_cast<time_t>(315532800 + h % 1577836800), 0}};
                utimensat(fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
                if (d->d_type == DT_DIR) {
                    level.subdirs.push_back(name);
                }
            }
            closedir(dir);
            levels.push_back(std::move(level));
        }
        Level& level = levels.back();
        if (level.next < level.subdirs.size()) {
            const int next = openat(fd, level.subdirs[level.next++].c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            close(fd);
            fd = next;
            fresh = true;
            continue;
        }
        levels.pop_back();
        if (levels.empty()) {
            break;
        }
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = parent;
        fresh = false;
    }
    if (fd >= 0) {
        close(fd);
    }
}

// A generated tree in a fresh temporary directory, its times set, removed with the
// object (a chain too deep for a path from the inside first).
class GeneratedTree {
public:
    explicit GeneratedTree(const Builder& build) : chain_(build(tree_.Root())) {
        SetTimes(tree_.Root());
    }
    ~GeneratedTree() {
        if (chain_ > 0) {
            RemoveDeep(tree_.Root());
        }
    }
    GeneratedTree(const GeneratedTree&) = delete;
    GeneratedTree& operator=(const GeneratedTree&) = delete;

    const std::string& Root() const { return tree_.Root(); }

private:
    TempTree tree_;
    int chain_;
};

// Everything a scan of the tree told: each event with every field of its record,
// then both lists, with the root taken off every path.
std::vector<std::string> Transcript(const GeneratedTree& tree, unsigned threads) {
    ScannerRig rig(threads);
    std::vector<std::string> out;
    std::vector<Event> finds;
    const std::thread::id caller = std::this_thread::get_id();
    rig.scanner.OnFileFind = [&](TZarnDirScanner*, const TFileDirInfo& info) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        out.push_back("file " + Field(info, tree.Root()));
        finds.push_back({"file", info.FullName});
    };
    rig.scanner.OnDirFind = [&](TZarnDirScanner*, const TFileDirInfo& info) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        out.push_back("dir " + Field(info, tree.Root()));
        finds.push_back({"dir", info.FullName});
    };
    plavun::scanner::Enumeration(rig.scanner).OnUnreadable = [&](const std::string& path,
                                                                 int error) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        out.push_back("unreadable " + path.substr(tree.Root().size()) + " " + std::strerror(error));
    };
    EXPECT_TRUE(rig.Scan(tree.Root(), true));
    ExpectWalkOrder(tree.Root() + "/", finds);
    for (const auto* list : {rig.dirList, rig.fileList}) {
        EXPECT_NE(list, nullptr);
        if (list != nullptr) {
            for (const TFileDirInfo& info : *list) {
                out.push_back("listed " + Field(info, tree.Root()));
            }
        }
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& contents = {}) {
    std::ofstream(path, std::ios::binary) << contents;
}

void Touch(int dirFd, const std::string& name) {
    close(openat(dirFd, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

// Deletes directories whose names begin "vanish" (with the files in them) just
// before they are opened, refuses those beginning "locked", and puts a link in the
// place of those beginning "swapped"; cleared when the test ends.
class Hook {
public:
    Hook() {
        plavun::fs::SetOpenSubdirectoryHook(
            [](const plavun::fs::DirectoryHandle& parent, const char* name) {
                const int parentFd = parent.Fd();
                const std::string n = name;
                if (n.rfind("locked", 0) == 0) {
                    return EACCES;
                }
                if (n.rfind("vanish", 0) == 0 || n.rfind("swapped", 0) == 0) {
                    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
                    if (fd >= 0) {
                        DIR* dir = fdopendir(fd);
                        std::vector<std::string> names;
                        while (dirent* d = readdir(dir)) {
                            if (d->d_type != DT_DIR) {
                                names.push_back(d->d_name);
                            }
                        }
                        for (const std::string& f : names) {
                            unlinkat(dirfd(dir), f.c_str(), 0);
                        }
                        closedir(dir);
                        unlinkat(parentFd, name, AT_REMOVEDIR);
                    }
                    if (n.rfind("swapped", 0) == 0) {
                        EXPECT_EQ(symlinkat(".", parentFd, name), 0);
                    }
                }
                return 0;
            });
    }
    ~Hook() { plavun::fs::SetOpenSubdirectoryHook(nullptr); }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;
};

struct TreeCase {
    const char* name;
    Builder build;
    bool changedByScan = false; // the hook removes and swaps directories of it
};

void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

const TreeCase kTrees[] = {
    {"Deep",
     [](const std::string& root) {
         // A chain of 2000 directories, with a file and a leaf directory at each
         // level, far deeper than any path.
         constexpr int kDepth = 2000;
         int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
         for (int level = 0; level < kDepth; ++level) {
             Touch(fd, "f");
             mkdirat(fd, "e", 0755);
             mkdirat(fd, "dddd", 0755);
             const int next = openat(fd, "dddd", O_RDONLY | O_DIRECTORY);
             close(fd);
             fd = next;
         }
         close(fd);
         return kDepth;
     }},
    {"Wide",
     [](const std::string& root) {
         const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
         for (int i = 0; i < 2000; ++i) {
             const std::string d = "d" + std::to_string(i);
             mkdirat(fd, d.c_str(), 0755);
             const int sub = openat(fd, d.c_str(), O_RDONLY | O_DIRECTORY);
             Touch(sub, "a");
             Touch(sub, "b");
             close(sub);
             Touch(fd, "f" + std::to_string(i));
         }
         close(fd);
         return 0;
     }},
    {"BushyWithLinksDotsAndHiddenEntries",
     [](const std::string& root) {
         // Some 1,500 directories in a fixed pseudo-random shape.
         std::uint64_t x = 0x9E3779B97F4A7C15u;
         const auto next = [&x](unsigned n) {
             x ^= x << 13;
             x ^= x >> 7;
             x ^= x << 17;
             return static_cast<unsigned>(x % n);
         };
         std::vector<std::string> dirs{root};
         for (std::size_t i = 0; i < dirs.size() && dirs.size() < 1500; ++i) {
             const std::string at = dirs[i];
             const unsigned subdirs = next(6);
             for (unsigned k = 0; k < subdirs; ++k) {
                 const std::string name = (next(8) == 0 ? "." : "") + std::to_string(k) + "ď";
                 std::filesystem::create_directory(at + "/" + name);
                 dirs.push_back(at + "/" + name);
             }
             for (unsigned k = next(5); k > 0; --k) {
                 WriteFile(at + "/file" + std::to_string(k), std::string(k, 'x'));
             }
             if (next(4) == 0) {
                 WriteFile(at + "/.hidden");
                 WriteFile(at + "/...");
                 std::filesystem::create_symlink(".", at + "/loop");
                 std::filesystem::create_symlink("file1", at + "/tofile");
                 std::filesystem::create_symlink("nowhere", at + "/dangling");
                 mkfifo((at + "/fifo").c_str(), 0644);
             }
             if (next(5) == 0) {
                 chmod((at + "/file1").c_str(), 0444);
             }
         }
         return 0;
     }},
    {"UnreadableVanishingAndSwappedDirectories",
     [](const std::string& root) {
         for (const char* d : {"a", "a/locked1", "a/locked1/inner", "a/vanish1", "a/z", "b",
                               "b/swapped", "b/vanish2", "b/vanish2x", "locked2", "c"}) {
             std::filesystem::create_directory(root + "/" + d);
         }
         for (const char* f :
              {"a/locked1/secret", "a/vanish1/gone", "a/z/stays", "b/vanish2/gone", "c/f", "top"}) {
             WriteFile(root + "/" + f);
         }
         return 0;
     },
     true},
};

class ReadAheadTrees : public ::testing::TestWithParam<TreeCase> {
protected:
    // A scan of the case's tree: the suite's, made on first use, or one made for this
    // scan when the scan changes it.
    static std::vector<std::string> Scan(const TreeCase& c, unsigned threads) {
        if (c.changedByScan) {
            return Transcript(GeneratedTree(c.build), threads);
        }
        std::unique_ptr<GeneratedTree>& tree = trees_[c.name];
        if (tree == nullptr) {
            tree = std::make_unique<GeneratedTree>(c.build);
        }
        return Transcript(*tree, threads);
    }
    static void TearDownTestSuite() { trees_.clear(); }

private:
    static inline std::map<std::string, std::unique_ptr<GeneratedTree>> trees_;
};

TEST_P(ReadAheadTrees, GiveExactlyTheEventsAndListsOfTheSingleThreadWalk) {
    const Hook hook;
    const std::vector<std::string> reference = Scan(GetParam(), 1);
    ASSERT_GT(reference.size(), 4u);
    for (const unsigned threads : {2u, 4u, 16u, 0u}) {
        const std::vector<std::string> ahead = Scan(GetParam(), threads);
        ASSERT_EQ(ahead.size(), reference.size()) << threads << " threads";
        for (std::size_t i = 0; i < ahead.size(); ++i) {
            ASSERT_EQ(ahead[i], reference[i]) << threads << " threads, line " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, ReadAheadTrees, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAheadTrees, TellTheObserverWhichDirectoriesCouldNotBeReadAndWhy) {
    const Hook hook;
    const std::vector<std::string> transcript = Transcript(GeneratedTree(kTrees[3].build), 0);
    std::vector<std::string> unreadable;
    for (const std::string& line : transcript) {
        if (line.rfind("unreadable", 0) == 0) {
            unreadable.push_back(line);
        }
    }
    const std::vector<std::string> expected = {
        "unreadable /a/locked1 " + std::string(std::strerror(EACCES)),
        "unreadable /a/vanish1 " + std::string(std::strerror(ENOENT)),
        "unreadable /b/swapped " + std::string(std::strerror(ENOTDIR)),
        "unreadable /b/vanish2 " + std::string(std::strerror(ENOENT)),
        "unreadable /b/vanish2x " + std::string(std::strerror(ENOENT)),
        "unreadable /locked2 " + std::string(std::strerror(EACCES)),
    };
    std::vector<std::string> sorted = unreadable;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
}

// Threads and descriptors of this process, to see that a scan leaves none behind.
std::size_t Count(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

struct Thrower {
    const char* name;
    std::function<void(ScannerRig&, int& count)> arm;
};

void PrintTo(const Thrower& t, std::ostream* out) {
    *out << t.name;
}

class ReadAheadStops : public ::testing::TestWithParam<Thrower> {};

TEST_P(ReadAheadStops, WhenAHandlerThrowsMidScanTheWorkersStopAndNothingIsLeft) {
    const Hook hook;
    TempTree tree;
    for (int a = 0; a < 30; ++a) {
        const std::string d = "d" + std::to_string(a);
        tree.Dir(d + "/sub/deeper");
        tree.Dir("locked" + std::to_string(a));
        for (int f = 0; f < 20; ++f) {
            tree.File(d + "/f" + std::to_string(f));
            tree.File(d + "/sub/f" + std::to_string(f));
        }
    }
    ScannerRig rig(8);
    // A whole scan first, so whatever a first thread starts in the process (a
    // sanitizer's helper, say) is there before counting.
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    const std::size_t threads = Count("/proc/self/task");
    const std::size_t fds = Count("/proc/self/fd");
    int count = 0;
    GetParam().arm(rig, count);
    EXPECT_THROW(rig.Scan(tree.Root(), true), std::runtime_error);
    // A joined thread may stay listed a moment, until the kernel has reaped it.
    for (int i = 0; i < 200 && Count("/proc/self/task") > threads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Count("/proc/self/task"), threads);
    EXPECT_EQ(Count("/proc/self/fd"), fds);
    // And the scanner scans again, whole.
    rig.scanner.OnFileFind = nullptr;
    rig.scanner.OnDirFind = nullptr;
    plavun::scanner::Enumeration(rig.scanner).OnUnreadable = nullptr;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    EXPECT_EQ(rig.fileList->size(), 30u * 40);
    EXPECT_EQ(rig.dirList->size(), 30u * 4);
}

const Thrower kThrowers[] = {
    {"OnFileFind",
     [](ScannerRig& rig, int& count) {
         rig.scanner.OnFileFind = [&count](TZarnDirScanner*, const TFileDirInfo&) {
             if (++count == 100) {
                 throw std::runtime_error("file handler failed");
             }
         };
     }},
    {"OnDirFind",
     [](ScannerRig& rig, int& count) {
         rig.scanner.OnDirFind = [&count](TZarnDirScanner*, const TFileDirInfo&) {
             if (++count == 7) {
                 throw std::runtime_error("dir handler failed");
             }
         };
     }},
    {"OnUnreadable",
     [](ScannerRig& rig, int& count) {
         plavun::scanner::Enumeration(rig.scanner).OnUnreadable = [&count](const std::string&,
                                                                           int) {
             if (++count == 3) {
                 throw std::runtime_error("observer failed");
             }
         };
     }},
};

INSTANTIATE_TEST_SUITE_P(Handlers, ReadAheadStops, ::testing::ValuesIn(kThrowers),
                         [](const auto& info) { return std::string(info.param.name); });

// A list is made only for a handler assigned as the walk begins: one assigned part
// way gets an empty list, while the other, assigned before, gets everything.
TEST(ScannerLists, AreBuiltOnlyWhenTheirHandlerIsAssignedAsTheScanStarts) {
    for (const unsigned threads : {1u, 0u}) {
        TempTree tree;
        tree.Dir("a/b");
        tree.File("f");
        tree.File("a/g");
        tree.File("a/b/h");
        TZarnDirScanner scanner;
        plavun::scanner::Enumeration(scanner).Threads = threads;
        scanner.Directory = tree.Root();
        scanner.Recursive = true;
        std::size_t dirs = 99;
        std::size_t files = 99;
        scanner.OnGetDirList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) {
            dirs = list.size();
        };
        scanner.OnFileFind = [&](TZarnDirScanner* s, const TFileDirInfo&) {
            s->OnGetFileList = [&](TZarnDirScanner*, const TFileDirInfoArray& list) {
                files = list.size();
            };
        };
        ASSERT_TRUE(scanner.Scan());
        EXPECT_EQ(dirs, 2u) << threads;
        EXPECT_EQ(files, 0u) << threads;
        // Assigned before this scan, it now gets every file.
        ASSERT_TRUE(scanner.Scan());
        EXPECT_EQ(files, 3u) << threads;
    }
}

} // namespace
