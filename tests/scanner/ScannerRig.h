#pragma once
// A scanner whose handlers write down every event, and a check that a run of events
// is the walk's order: depth first, pre-order, each directory's files before its
// sub-directories.

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plavun::test {

struct Event {
    std::string kind; // start, file, dir, unreadable, unexamined, dirlist, filelist, finish
    std::string name; // FullName for file and dir; path and errno for unreadable and
                      // unexamined
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.kind << (e.name.empty() ? "" : ":") << e.name;
}

struct ScannerRig {
    TZarnDirScanner scanner;
    std::vector<Event> events;
    std::vector<TFileDirInfo> files; // as OnFileFind saw them
    std::vector<TFileDirInfo> dirs;  // as OnDirFind saw them
    const TFileDirInfoArray* fileList = nullptr;
    const TFileDirInfoArray* dirList = nullptr;

    // threads: the enumeration's setting (0 the default, 1 the single-thread walk).
    explicit ScannerRig(unsigned threads = 0) {
        plavun::scanner::Enumeration(scanner).Threads = threads;
        plavun::scanner::Enumeration(scanner).OnUnreadable = [this](const std::string& path,
                                                                    int error) {
            Note(&scanner, "unreadable", path + " " + std::to_string(error));
        };
        plavun::scanner::Enumeration(scanner).OnUnexamined = [this](const std::string& path,
                                                                    int error) {
            Note(&scanner, "unexamined", path + " " + std::to_string(error));
        };
        scanner.OnStart = [this](TZarnDirScanner* s) { Note(s, "start"); };
        scanner.OnFinish = [this](TZarnDirScanner* s) { Note(s, "finish"); };
        scanner.OnFileFind = [this](TZarnDirScanner* s, const TFileDirInfo& info) {
            Note(s, "file", info.FullName);
            ExpectWhatIsTold(*s, info);
            files.push_back(info);
        };
        scanner.OnDirFind = [this](TZarnDirScanner* s, const TFileDirInfo& info) {
            Note(s, "dir", info.FullName);
            ExpectWhatIsTold(*s, info);
            dirs.push_back(info);
        };
        scanner.OnGetDirList = [this](TZarnDirScanner* s, const TFileDirInfoArray& list) {
            Note(s, "dirlist", std::to_string(list.size()));
            dirList = &list;
        };
        scanner.OnGetFileList = [this](TZarnDirScanner* s, const TFileDirInfoArray& list) {
            Note(s, "filelist", std::to_string(list.size()));
            fileList = &list;
        };
    }
    ScannerRig(const ScannerRig&) = delete;
    ScannerRig& operator=(const ScannerRig&) = delete;

    bool Scan(const std::string& directory, bool recursive) {
        events.clear();
        files.clear();
        dirs.clear();
        scanner.Directory = directory;
        scanner.Recursive = recursive;
        return scanner.Scan();
    }

    // The file and dir events, in order.
    std::vector<Event> Finds() const {
        std::vector<Event> finds;
        for (const Event& e : events) {
            if (e.kind == "file" || e.kind == "dir") {
                finds.push_back(e);
            }
        }
        return finds;
    }

    // What the scanner tells of the entry a handler is given is what its path says:
    // whether its bytes are ASCII, where its directory ends; and a directory's serial
    // is never another directory's.
    void ExpectWhatIsTold(const TZarnDirScanner& s, const TFileDirInfo& info) {
        const std::optional<plavun::scanner::ReportedEntry> told =
            plavun::scanner::Reported(s, info);
        ASSERT_TRUE(told.has_value()) << info.FullName;
        const bool ascii = std::none_of(info.FullName.begin(), info.FullName.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        EXPECT_EQ(told->AsciiFullName, ascii) << info.FullName;
        const std::size_t end = info.FullName.find_last_of(plavun::paths::kWindows ? "\\/" : "/");
        ASSERT_NE(end, std::string::npos) << info.FullName;
        EXPECT_EQ(told->Directory.Length, end + 1) << info.FullName;
        EXPECT_NE(told->Directory.Serial, 0u);
        const std::string directory = info.FullName.substr(0, end + 1);
        const auto [at, made] = serials.emplace(told->Directory.Serial, directory);
        EXPECT_EQ(at->second, directory) << "one serial for two directories";
    }
    std::map<std::uint64_t, std::string> serials; // every directory serial told, across scans

private:
    void Note(TZarnDirScanner* sender, const char* kind, std::string name = {}) {
        EXPECT_EQ(sender, &scanner);
        events.push_back({kind, std::move(name)});
    }
};

// Checks that `finds` (file and dir events below `root`, which is written with its
// trailing separator) come in the walk's order.
inline void ExpectWalkOrder(const std::string& root, const std::vector<Event>& finds) {
    struct Open {
        std::string path; // with its trailing separator
        bool subdirSeen = false;
    };
    std::vector<Open> stack{{root}};
    for (const Event& e : finds) {
        const std::string parent = e.name.substr(0, e.name.rfind(plavun::paths::kSeparator) + 1);
        while (!stack.empty() && stack.back().path != parent) {
            stack.pop_back();
        }
        ASSERT_FALSE(stack.empty()) << e << " comes outside its directory";
        if (e.kind == "file") {
            ASSERT_FALSE(stack.back().subdirSeen) << e << " comes after a sub-directory";
        } else {
            stack.back().subdirSeen = true;
            stack.push_back({e.name + plavun::paths::kSeparator});
        }
    }
}

} // namespace plavun::test
