#pragma once
// plavun-cli's listing as the scan goes: the thread that walks the tree hands each listed
// entry over as it reaches it, and other threads make the records and write them, in the
// order the entries came. Nothing is kept of an entry once its record is written, so the
// listing holds the same little memory for any tree.

#include "cli/Output.h"
#include "cli/Records.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plavun::cli {

class ListingStream {
public:
    // Makes an entry's record into `out` (appending), on any thread.
    using Format = std::function<void(std::string_view path, EntryKind kind, std::string& out)>;

    // `threads` make the records (0: none, each record made and written on the thread
    // that adds its entry). `shared`, when not null, is held while records are written
    // (the progress line on the same terminal is drawn under it too).
    ListingStream(Output& out, Format format, unsigned threads, std::mutex* shared = nullptr);
    ~ListingStream();
    ListingStream(const ListingStream&) = delete;
    ListingStream& operator=(const ListingStream&) = delete;

    // An entry listed, in the listing's order (one thread only).
    void Add(std::string_view path, EntryKind kind);
    // Every record written; rethrows what a thread making them threw.
    void Finish();

    // How many entries a batch handed over holds, and how many batches may wait.
    static constexpr std::size_t kBatchEntries = 512;
    static constexpr std::size_t kWaitingBatches = 32;

private:
    struct Batch {
        std::size_t Sequence = 0;
        std::string Paths;                                      // the paths one after another
        std::vector<std::pair<std::size_t, EntryKind>> Entries; // each path's length, kind
    };

    void Hand();
    void Work();
    void Write(const std::string& records);

    Output& out_;
    Format format_;
    std::mutex* shared_;
    Batch filling_;
    std::size_t handed_ = 0;
    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    std::size_t written_ = 0; // batches written, in their order
    bool finishing_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
    std::string records_; // without threads
};

} // namespace plavun::cli
