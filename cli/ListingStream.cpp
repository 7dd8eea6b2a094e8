/*
 * Turns entries into output records on several threads while keeping the order in which they were
 * added. Add packs texts into a batch, Hand numbers and queues it, and the threads in Work format
 * batches side by side but write them strictly by number. One mutex and one condition variable
 * serve the waits for room in the queue, for a batch and for a batch's turn. Finish has to follow
 * the last Add, because only it hands over a partly filled batch and rethrows a thread's
 * exception.
 */
#include "cli/ListingStream.h"

#include <algorithm>
#include <system_error>

namespace plavun::cli {

ListingStream::ListingStream(Output& out, Format format, unsigned threads, std::mutex* shared)
    : out_(out), format_(std::move(format)), shared_(shared) {
    try {
        for (unsigned t = 0; t < threads; ++t) {
            // The threads start in the constructor's body, when every member they use is already
            // built.
            threads_.emplace_back([this] { Work(); });
        }
    } catch (const std::system_error&) {
        // Fewer threads do the same work; with none the records are made as they come.
    }
}

ListingStream::~ListingStream() {
    {
        const std::lock_guard lock(mutex_);
        // Unless an error stopped them, the threads still empty the queue before they end; a batch
        // not yet handed over is dropped.
        finishing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void ListingStream::Add(std::initializer_list<std::string_view> texts, std::uint32_t tag) {
    if (threads_.empty()) {
        records_.clear();
        format_(texts.begin(), std::min(texts.size(), kTexts), tag, records_);
        Write(records_);
        return;
    }
    const std::size_t count = std::min(texts.size(), kTexts);
    for (std::size_t t = 0; t < count; ++t) {
        // Copied, so the caller's views need to last only for this call.
        filling_.Texts += texts.begin()[t];
        filling_.Lengths.push_back(texts.begin()[t].size());
    }
    filling_.Entries.push_back({tag, static_cast<std::uint32_t>(count)});
    if (filling_.Entries.size() >= kBatchEntries) {
        Hand();
    }
}

// The records of a batch's entries, one after another.
void ListingStream::Make(const Batch& batch, std::string& records) const {
    std::string_view texts[kTexts];
    std::size_t at = 0;
    std::size_t length = 0;
    for (const Entry& entry : batch.Entries) {
        for (std::size_t t = 0; t < entry.Count; ++t) {
            // The texts "ab", "" and "c" are stored as "abc" with lengths 2, 0 and 1, so an empty
            // text keeps its place.
            texts[t] = std::string_view(batch.Texts).substr(at, batch.Lengths[length]);
            at += batch.Lengths[length++];
        }
        format_(texts, entry.Count, entry.Tag, records);
    }
}

// The batch being filled goes to the threads, once few enough wait before it.
void ListingStream::Hand() {
    if (filling_.Entries.empty()) {
        return;
    }
    filling_.Sequence = handed_++;
    {
        std::unique_lock lock(mutex_);
        // With nothing written yet, batch 31 is queued and batch 32 waits until written_ is 1,
        // which bounds the memory when the output is slow.
        changed_.wait(lock,
                      [&] { return error_ || filling_.Sequence < written_ + kWaitingBatches; });
        if (!error_) {
            waiting_.push_back(std::move(filling_));
        }
    }
    changed_.notify_all();
    filling_ = {};
    filling_.Entries.reserve(kBatchEntries);
}

void ListingStream::Finish() {
    if (!threads_.empty()) {
        Hand();
        {
            const std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }
    // Read without the lock, since the threads that could set it are joined.
    if (error_) {
        std::rethrow_exception(error_);
    }
}

// Takes the next batch, makes its records, and writes them when the batches before it
// are written.
void ListingStream::Work() {
    std::string records;
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !waiting_.empty() || finishing_ || error_; });
            // finishing_ alone does not end a thread: batches still waiting are taken first.
            if (waiting_.empty() || error_) {
                return;
            }
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            records.clear();
            Make(batch, records);
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                if (!error_) {
                    error_ = std::current_exception();
                }
            }
            changed_.notify_all();
            return;
        }
        {
            std::unique_lock lock(mutex_);
            // Batches leave the queue in number order, so each earlier one is already written or
            // held by another thread.
            changed_.wait(lock, [&] { return error_ || written_ == batch.Sequence; });
            if (error_) {
                return;
            }
        }
        // Its turn: no other thread writes until written_ moves on.
        Write(records);
        {
            const std::lock_guard lock(mutex_);
            ++written_;
        }
        changed_.notify_all();
    }
}

void ListingStream::Write(const std::string& records) {
    if (shared_ != nullptr) {
        const std::lock_guard lock(*shared_);
        out_.Write(records);
    } else {
        out_.Write(records);
    }
}

} // namespace plavun::cli
