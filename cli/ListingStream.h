#pragma once
// plavun-cli's records as they come: the thread that walks the tree (or plays a dry run's
// plan) hands each entry over as it reaches it, and other threads make the records and
// write them, in the order the entries came. Nothing is kept of an entry once its record
// is written, so a listing holds the same little memory for any tree.

#include "cli/Output.h"
#include "cli/Records.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plavun::cli {

class ListingStream {
public:
    // Makes an entry's record into `out` (appending), on any thread, from the texts and
    // the number it was handed over with.
    using Format = std::function<void(const std::string_view* texts, std::size_t count,
                                      std::uint32_t tag, std::string& out)>;

    // `threads` make the records (0: none, each record made and written on the thread
    // that adds its entry). `shared`, when not null, is held while records are written
    // (the progress line on the same terminal is drawn under it too).
    ListingStream(Output& out, Format format, unsigned threads, std::mutex* shared = nullptr);
    ~ListingStream();
    ListingStream(const ListingStream&) = delete;
    ListingStream& operator=(const ListingStream&) = delete;

    // An entry, in the records' order (one thread only): at most kTexts texts and a
    // number for the format.
    static constexpr std::size_t kTexts = 4;
    void Add(std::initializer_list<std::string_view> texts, std::uint32_t tag);
    // Every record written; rethrows what a thread making them threw.
    void Finish();

    // How many entries a batch handed over holds, and how many batches may wait.
    static constexpr std::size_t kBatchEntries = 512;
    static constexpr std::size_t kWaitingBatches = 32;

private:
    struct Entry {
        std::uint32_t Tag = 0;
        std::uint32_t Count = 0; // of its texts
    };
    struct Batch {
        std::size_t Sequence = 0;
        std::string Texts;                // every entry's texts one after another
        std::vector<std::size_t> Lengths; // of each text
        std::vector<Entry> Entries;
    };

    void Make(const Batch& batch, std::string& records) const;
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
