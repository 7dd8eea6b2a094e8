// The listing as the scan goes: records made on other threads are written in the order
// their entries came, the entries waiting for them are bounded, and what a thread making
// records throws reaches the caller.

#include "cli/ListingStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace plavun::cli {
namespace {

// Standard output stood in for by a temporary file.
struct FileOutput {
    FileOutput() : file(std::tmpfile()), progress(false, [](std::string_view) {}) {}
    ~FileOutput() { std::fclose(file); }
    std::string Written() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, got);
        }
        return text;
    }
    std::FILE* file;
    Progress progress;
    Output out{file, false, false, progress};
};

// A record of one text and a kind: the text, "/" for a directory, a newline.
void Line(std::string_view path, EntryKind kind, std::string& out) {
    out += path;
    out += kind == EntryKind::Directory ? "/\n" : "\n";
}
void Line(const std::string_view* texts, std::size_t count, std::uint32_t tag, std::string& out) {
    ASSERT_EQ(count, 1u);
    Line(texts[0], static_cast<EntryKind>(tag), out);
}
void Add(ListingStream& stream, std::string_view path, EntryKind kind) {
    stream.Add({path}, static_cast<std::uint32_t>(kind));
}

TEST(ListingStream, WritesTheRecordsInTheOrderTheEntriesCame) {
    // Several texts an entry, each given back as it came.
    {
        FileOutput file;
        ListingStream stream(
            file.out,
            [](const std::string_view* texts, std::size_t count, std::uint32_t tag,
               std::string& out) {
                out += std::to_string(tag) + ":";
                for (std::size_t t = 0; t < count; ++t) {
                    out += "[" + std::string(texts[t]) + "]";
                }
                out += "\n";
            },
            2);
        for (int i = 0; i < 2000; ++i) {
            stream.Add({"a" + std::to_string(i), "", "b"}, static_cast<std::uint32_t>(i));
        }
        stream.Finish();
        const std::string written = file.Written();
        EXPECT_EQ(written.substr(0, 24), "0:[a0][][b]\n1:[a1][][b]\n");
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2000);
    }
    for (const unsigned threads : {0U, 1U, 4U}) {
        FileOutput file;
        std::string expected;
        {
            ListingStream stream(
                file.out,
                [](const std::string_view* texts, std::size_t count, std::uint32_t tag,
                   std::string& out) { Line(texts, count, tag, out); },
                threads);
            for (int i = 0; i < 20000; ++i) {
                const std::string path = "entry " + std::to_string(i);
                const EntryKind kind = i % 3 == 0 ? EntryKind::Directory : EntryKind::File;
                Add(stream, path, kind);
                Line(path, kind, expected);
            }
            stream.Finish();
        }
        EXPECT_EQ(file.Written(), expected) << threads << " threads";
    }
}

// While no record can be made, the entries handed over wait in a bounded number of
// batches, and the caller waits with them.
TEST(ListingStream, HoldsABoundedNumberOfEntries) {
    FileOutput file;
    std::atomic<bool> open{false};
    std::atomic<std::size_t> added{0};
    const std::size_t total = (ListingStream::kWaitingBatches + 8) * ListingStream::kBatchEntries;
    {
        ListingStream stream(
            file.out,
            [&](const std::string_view* texts, std::size_t count, std::uint32_t tag,
                std::string& out) {
                while (!open) {
                    std::this_thread::yield();
                }
                Line(texts, count, tag, out);
            },
            2);
        std::thread walk([&] {
            for (std::size_t i = 0; i < total; ++i) {
                Add(stream, "e" + std::to_string(i), EntryKind::File);
                ++added;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Waiting, being made (one batch a thread) and being filled, at most.
        EXPECT_LE(added.load(),
                  (ListingStream::kWaitingBatches + 3) * ListingStream::kBatchEntries);
        open = true;
        walk.join();
        stream.Finish();
    }
    EXPECT_EQ(added.load(), total);
    const std::string written = file.Written();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), static_cast<std::ptrdiff_t>(total));
}

TEST(ListingStream, WhatMakingARecordThrowsReachesTheCaller) {
    FileOutput file;
    ListingStream stream(
        file.out,
        [](const std::string_view* texts, std::size_t count, std::uint32_t tag, std::string& out) {
            if (texts[0] == "e700") {
                throw std::runtime_error("made up");
            }
            Line(texts, count, tag, out);
        },
        3);
    for (int i = 0; i < 5000; ++i) {
        Add(stream, "e" + std::to_string(i), EntryKind::File);
    }
    EXPECT_THROW(stream.Finish(), std::runtime_error);
}

} // namespace
} // namespace plavun::cli
