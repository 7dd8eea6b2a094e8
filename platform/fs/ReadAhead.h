#pragma once
// Ordered read-ahead for a depth-first, pre-order walk of a directory tree: worker
// threads open (relative to the parent's handle, never through a link), read and
// stat the directories the walk will enter, ahead of it and in its own order, within
// a bounded window; the walk takes them one by one on its own thread.

#include "fs/DirectoryReader.h"
#include "fs/EnumerationSettings.h"

#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plavun::fs {

// What the read-ahead holds beyond a single-thread walk is at most Bytes, plus the
// directories its workers are reading at the moment (one each), what it has handed
// the walk at once (at most 64 directories, or one and 1 MiB more) and the contents
// the walk gave back (at most 256 of 64 KiB).
struct ReadAheadLimits {
    // Directories claimed or read and not yet taken by the walk, at most.
    std::size_t Directories = std::size_t{1} << 16;
    // Bytes held for directories known and not yet taken (their entries, names and
    // bookkeeping): no new read starts beyond this.
    std::size_t Bytes = std::size_t{16} << 20;
    // Descriptors the read-ahead keeps open for directories whose sub-directories
    // are still to be opened; beyond, such a directory is opened again when needed,
    // name by name from an open ancestor, and checked to be the same one.
    std::size_t KeptOpen = 256;
};

// One directory, as the walk takes it.
struct ReadDirectory {
    DirectoryContents Contents;
    int Error = 0;       // errno when it could not be opened or read (whole or part way)
    bool Opened = false; // it could be opened (Contents hold what was read)
};

class ReadAhead {
public:
    // Starts reading at the open directory `root`. The directories entered are the
    // entries that `descendMask` delivers and that carry the directory attribute, in
    // the order read; `masks` are DirectoryReader's. `threads` workers read (the
    // walking thread also reads a directory it waits for that no worker has taken). An
    // entry whose name `excluded` accepts is neither read nor entered
    // (DirectoryReader::Exclude).
    ReadAhead(DirectoryHandle root, std::initializer_list<unsigned> masks, unsigned descendMask,
              unsigned threads, ReadAheadLimits limits = {},
              DirectoryReader::NameFilter excluded = {});
    // Stops the workers (each finishes the directory at hand), waits for them and
    // frees everything not taken.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next directory in the walk's pre-order, the root first; false when every
    // directory has been taken.
    bool Next(ReadDirectory& out);
    // Contents the walk is done with (called on the walk's thread), for a worker to
    // read another directory into.
    void GiveBack(DirectoryContents&& contents);

    // The most bytes of entries that were read and not yet taken, at any time.
    std::size_t PeakBytes() const;

private:
    struct Node;
    struct Job;
    struct Chores;
    void Work();
    void Do(Chores& chores);
    Node* ClaimLocked(bool forWalk);
    void Read(Node* node, DirectoryReader& reader, std::unique_lock<std::mutex>& lock,
              Chores& chores);
    void PrepareLocked(Node* node, Job& job);
    void Fetch(Job& job, DirectoryReader& reader);
    void CompleteLocked(Job& job, Chores& chores);
    void CloseLocked(Node* node, Chores& chores);
    void ReleaseLocked(Node* node);
    static bool Before(const Node* a, const Node* b);
    void Unlink(Node* node);

    mutable std::mutex mutex_;
    std::condition_variable work_; // a directory can be claimed, or stop
    std::condition_variable done_; // the walk's next directory is read
    std::vector<unsigned> masks_;
    unsigned descendMask_;
    ReadAheadLimits limits_;
    const WriteTimeClock clock_{}; // the workers' readers take copies
    DirectoryReader::NameFilter excluded_;
    DirectoryReader walkReader_;
    const unsigned threads_; // workers asked for
    // Directories known and not taken, in the walk's pre-order.
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    // No directory before this one in the list is waiting to be claimed.
    Node* hint_ = nullptr;
    Node* all_ = nullptr;   // every node alive, to free them at the end
    std::size_t ahead_ = 0; // claimed or read, not taken
    std::size_t bytes_ = 0;
    std::size_t peakBytes_ = 0;
    std::size_t keptOpen_ = 0;
    std::size_t idle_ = 0;      // workers waiting for a directory to claim
    std::size_t waiting_ = 1;   // directories known and not claimed (the root at first)
    std::size_t readAhead_ = 0; // directories read and not taken
    bool walkWaiting_ = false;  // the walk waits for its head
    bool stop_ = false;
    std::vector<DirectoryContents> spare_; // given back, to be read into again
    // The walk's own: what it was handed at once and how many it has taken of them,
    // the contents it gave back since, the nodes it is to free, its chores.
    std::vector<ReadDirectory> batch_;
    std::size_t taken_ = 0;
    std::vector<DirectoryContents> returned_;
    std::vector<Node*> freed_;
    std::unique_ptr<Chores> walkChores_;
    std::vector<std::thread> workers_;
};

} // namespace plavun::fs
