// Ordered read-ahead. Every directory known and not yet taken by the walk is a node
// in one list kept in the walk's pre-order: when a directory has been read, its
// sub-directories (the ones the walk will enter, in the order read) are inserted
// right after it, which keeps the list in pre-order, since nothing below a directory
// is known before it is read. The walk always takes the head. Workers claim the
// first node still waiting (a hint remembers where that is), as long as fewer than
// a window of directories (or bytes) are claimed or read and not yet taken; the walk
// reads its head itself when no worker has claimed it, so a full window never stalls
// it, and while a worker reads the head it reads the next waiting one rather than
// sleep. The bytes counted are everything held for the nodes not yet taken. A
// directory is opened relative to its parent's descriptor, which stays open
// until all its sub-directories are open; past a budget of kept descriptors a parent
// is opened again from the root, name by name, and must be the same directory
// (device and inode) or its sub-directories count as vanished.
//
// The lock is held for bookkeeping alone: descriptors are closed, nodes freed and
// threads woken once it is let go (each thread keeps a list of such chores and does
// them at its next unlocked moment). Where many directories wait, a worker claims
// several at once, and the walk takes every directory read right after its head at
// once (up to a batch), so that in a tree of many small directories the threads read
// rather than queue for the lock.
// The walk gives the contents it is done with back for the workers to read into
// again, so that they are not freed on one thread and made anew on another.

#include "fs/ReadAhead.h"

#include "fs/DirectoryOpen.h"

#include "process/Cpus.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace plavun::fs {

unsigned DefaultReadThreads() {
    return std::min(std::max(process::UsableCpus(), 1U), kMaxUsefulReadThreads);
}

unsigned EffectiveReadThreads(unsigned setting) {
    return setting == 0 ? DefaultReadThreads() : setting;
}

struct ReadAhead::Node {
    enum class State { Waiting, Claimed, Read, Taken };

    Node* parent = nullptr;
    Node* prev = nullptr; // the list of nodes not taken, in pre-order
    Node* next = nullptr;
    Node* allPrev = nullptr; // every node alive
    Node* allNext = nullptr;
    std::string name; // in the parent
    std::size_t depth = 0;
    std::size_t index = 0; // among the parent's sub-directories
    DirectoryHandle fd;
    bool kept = false;          // fd counts against the budget of kept descriptors
    DirectoryIdentity identity; // known once read, for a directory with sub-directories
    DirectoryContents contents;
    std::size_t bytes = 0;
    int error = 0;
    bool opened = false;
    State state = State::Waiting;
    std::size_t unopened = 0; // sub-directories not yet through their open
    std::size_t alive = 0;    // sub-directory nodes not yet freed
};

namespace {

// The walk takes at most this many directories, or this many bytes of them beyond
// the first, at once.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// Contents given back are kept for the workers up to this many, each at most this
// big; the others are freed.
constexpr std::size_t kSpares = 256;
constexpr std::size_t kSpareBytes = std::size_t{64} << 10;
// A worker claims at most this many directories at once.
constexpr std::size_t kClaims = 8;

// How a worker reaches the parent of the directory it opens when the parent's own
// descriptor is no longer kept: from a copy of an open ancestor's descriptor, down
// a chain of names, each checked to be the directory read before.
struct Step {
    std::string name;
    DirectoryIdentity identity;
};

DirectoryHandle Reopen(DirectoryHandle from, const std::vector<Step>& chain) {
    DirectoryHandle dir = std::move(from);
    for (const Step& step : chain) {
        DirectoryHandle next = OpenChildDirectory(dir, step.name.c_str());
        if (!next.Valid()) {
            return DirectoryHandle();
        }
        DirectoryIdentity identity;
        if (!IdentityOf(next, identity) || !(identity == step.identity)) {
            errno = ENOENT;
            return DirectoryHandle();
        }
        dir = std::move(next);
    }
    return dir;
}

} // namespace

// A claimed directory on its way through a reader: how its parent is reached (a
// descriptor kept open, else one opened again down a chain of names), and the
// sub-directories found in it.
struct ReadAhead::Job {
    Node* node = nullptr;
    const DirectoryHandle* parentDir = nullptr;
    DirectoryHandle ownParent;
    bool reopen = false;
    std::vector<Step> chain;
    int chainError = 0;
    std::vector<Node*> children;
};

// What a thread leaves to do once it lets go of the lock, and the directories it
// claimed at once.
struct ReadAhead::Chores {
    std::vector<DirectoryHandle> close;
    std::size_t wakeWorkers = 0;
    bool wakeWalk = false;
    std::vector<Job> jobs; // used anew for every claim
    std::size_t claimed = 0;
};

ReadAhead::ReadAhead(DirectoryHandle root, std::initializer_list<unsigned> masks,
                     unsigned descendMask, unsigned threads, ReadAheadLimits limits,
                     DirectoryReader::NameFilter excluded)
    : masks_(masks), descendMask_(descendMask), limits_(limits), excluded_(std::move(excluded)),
      walkReader_(masks_, clock_), threads_(threads) {
    walkReader_.Exclude(excluded_);
#ifndef _WIN32
    // Leave most of the process's descriptors to others.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        limits_.KeptOpen = std::min<std::size_t>(limits_.KeptOpen, files.rlim_cur / 4);
    }
#endif
    workers_.reserve(threads); // so that starting them throws nothing but system_error
    walkChores_ = std::make_unique<Chores>();
    Node* node = new Node;
    node->fd = std::move(root);
    node->bytes = sizeof(Node);
    bytes_ = node->bytes;
    head_ = tail_ = hint_ = all_ = node;
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // fewer workers; the walk reads what they do not
        }
    }
}

void ReadAhead::Do(Chores& chores) {
    for (std::size_t i = 0; i < chores.wakeWorkers; ++i) {
        work_.notify_one();
    }
    if (chores.wakeWalk) {
        done_.notify_one();
    }
    chores.wakeWorkers = 0;
    chores.wakeWalk = false;
    chores.close.clear();
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    for (Node* node : freed_) {
        delete node;
    }
    while (all_ != nullptr) {
        Node* node = all_;
        all_ = node->allNext;
        delete node;
    }
}

std::size_t ReadAhead::PeakBytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peakBytes_;
}

bool ReadAhead::Next(ReadDirectory& out) {
    if (taken_ < batch_.size()) {
        out = std::move(batch_[taken_++]);
        return true;
    }
    batch_.clear();
    taken_ = 0;
    Chores& chores = *walkChores_;
    std::unique_lock<std::mutex> lock(mutex_);
    for (DirectoryContents& contents : returned_) {
        if (spare_.size() < kSpares && contents.Bytes() <= kSpareBytes) {
            spare_.push_back(std::move(contents));
        }
    }
    for (;;) {
        Node* node = head_;
        if (node == nullptr) {
            lock.unlock();
            Do(chores);
            returned_.clear();
            return false;
        }
        if (node->state == Node::State::Read) {
            break;
        }
        if (node->state == Node::State::Waiting) {
            Read(ClaimLocked(true), walkReader_, lock, chores);
            continue;
        }
        // A worker reads the head: rather than sleep (and wait for a CPU to wake
        // on, where CPUs are busy), read the next directory waiting, if any.
        if (Node* other = ClaimLocked(false)) {
            Read(other, walkReader_, lock, chores);
            continue;
        }
        if (chores.wakeWorkers != 0 || chores.wakeWalk || !chores.close.empty()) {
            lock.unlock();
            Do(chores);
            lock.lock();
            continue;
        }
        walkWaiting_ = true;
        done_.wait(lock);
        walkWaiting_ = false;
    }
    // Only a full window keeps workers waiting for the walk.
    const bool wasFull = ahead_ >= limits_.Directories || bytes_ >= limits_.Bytes;
    // The head, and whatever follows it read already: in the walk's order too, since
    // the sub-directories of a directory read are known and come right after it.
    std::size_t batchBytes = 0;
    do {
        Node* node = head_;
        Unlink(node);
        node->state = Node::State::Taken;
        --readAhead_;
        --ahead_;
        bytes_ -= node->bytes;
        batchBytes += node->bytes;
        batch_.push_back(ReadDirectory{std::move(node->contents), node->error, node->opened});
        node->contents = DirectoryContents();
        ReleaseLocked(node);
    } while (batch_.size() < kBatch && batchBytes < kBatchBytes && head_ != nullptr &&
             head_->state == Node::State::Read);
    // Taking a directory makes room for one more: a waiting worker for each is enough
    // (waking them all for every directory taken, as they pile up on the lock, cost
    // the walk most of its time when it is the slowest part).
    if (wasFull) {
        chores.wakeWorkers += std::min(batch_.size(), idle_);
    }
    lock.unlock();
    Do(chores);
    returned_.clear();
    for (Node* node : freed_) {
        delete node;
    }
    freed_.clear();
    out = std::move(batch_[taken_++]);
    return true;
}

void ReadAhead::GiveBack(DirectoryContents&& contents) {
    if (returned_.size() < kSpares) {
        returned_.push_back(std::move(contents));
    }
    contents = DirectoryContents();
}

void ReadAhead::Work() {
    DirectoryReader reader(masks_, clock_); // the clock was made on the walk's thread
    reader.Exclude(excluded_);
    Chores chores;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // Several directories at once when many wait and many are read ahead of the
        // walk, so that the lock is taken less often than once a directory; one at a
        // time while the walk is close behind, so that the ones it wants next are read
        // side by side rather than one after another by one worker.
        const std::size_t spread = 2 * std::size_t{threads_} + 2;
        const std::size_t want =
            std::clamp<std::size_t>(std::min(waiting_, readAhead_) / spread, 1, kClaims);
        std::size_t claimed = 0;
        while (claimed < want) {
            Node* node = ClaimLocked(false);
            if (node == nullptr) {
                break;
            }
            if (chores.jobs.size() == claimed) {
                chores.jobs.emplace_back();
            }
            PrepareLocked(node, chores.jobs[claimed++]);
        }
        if (claimed == 0) {
            if (chores.wakeWorkers != 0 || chores.wakeWalk || !chores.close.empty()) {
                lock.unlock();
                Do(chores);
                lock.lock();
                continue;
            }
            ++idle_;
            work_.wait(lock);
            --idle_;
            continue;
        }
        lock.unlock();
        Do(chores);
        for (std::size_t i = 0; i < claimed; ++i) {
            Fetch(chores.jobs[i], reader);
        }
        lock.lock();
        for (std::size_t i = 0; i < claimed; ++i) {
            CompleteLocked(chores.jobs[i], chores);
        }
    }
    lock.unlock();
    Do(chores);
}

// The walk claims its head (which is waiting); a worker the first waiting node, if
// the window has room.
ReadAhead::Node* ReadAhead::ClaimLocked(bool forWalk) {
    Node* node = nullptr;
    if (forWalk) {
        node = head_;
    } else {
        if (ahead_ >= limits_.Directories || bytes_ >= limits_.Bytes) {
            return nullptr;
        }
        node = hint_;
        while (node != nullptr && node->state != Node::State::Waiting) {
            node = node->next;
        }
        hint_ = node;
        if (node == nullptr) {
            return nullptr;
        }
    }
    // Nothing before the hint is waiting, so a waiting head is the hint.
    if (hint_ == node) {
        hint_ = node->next;
    }
    node->state = Node::State::Claimed;
    ++ahead_;
    --waiting_;
    return node;
}

// Opens (unless it is the root) and reads a claimed node, without the lock (doing the
// chores left from before first), then records what was read.
void ReadAhead::Read(Node* node, DirectoryReader& reader, std::unique_lock<std::mutex>& lock,
                     Chores& chores) {
    if (chores.jobs.empty()) {
        chores.jobs.emplace_back();
    }
    Job& job = chores.jobs.front();
    PrepareLocked(node, job);
    lock.unlock();
    Do(chores);
    Fetch(job, reader);
    lock.lock();
    CompleteLocked(job, chores);
}

// What a claimed node's open needs from the others, under the lock.
void ReadAhead::PrepareLocked(Node* node, Job& job) {
    job.node = node;
    job.parentDir = nullptr;
    job.reopen = false;
    job.chain.clear();
    job.chainError = 0;
    job.children.clear();
    if (!node->fd.Valid()) {
        Node* parent = node->parent;
        if (parent->fd.Valid()) {
            job.parentDir = &parent->fd;
        } else {
            // The root's descriptor is kept to the end, so an open ancestor exists.
            std::vector<Node*> path;
            Node* open = parent;
            while (!open->fd.Valid()) {
                path.push_back(open);
                open = open->parent;
            }
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                job.chain.push_back(Step{(*it)->name, (*it)->identity});
            }
            job.ownParent = DuplicateDirectory(open->fd);
            job.chainError = errno;
            job.reopen = true;
        }
    }
    if (!spare_.empty()) {
        node->contents = std::move(spare_.back()); // read into again: nothing is made
        spare_.pop_back();
    }
}

// Opens and reads the job's directory, without the lock.
void ReadAhead::Fetch(Job& job, DirectoryReader& reader) {
    Node* node = job.node;
    std::vector<Node*>& children = job.children;
    try {
        if (!node->fd.Valid()) {
            if (job.reopen && job.ownParent.Valid()) {
                job.ownParent = Reopen(std::move(job.ownParent), job.chain);
                job.chainError = errno;
            }
            if (job.reopen) {
                job.parentDir = job.ownParent.Valid() ? &job.ownParent : nullptr;
            }
            if (job.parentDir == nullptr) {
                node->error = job.chainError != 0 ? job.chainError : ENOENT;
            } else {
                node->fd = OpenSubdirectory(*job.parentDir, node->name.c_str());
                if (!node->fd.Valid()) {
                    node->error = errno;
                }
            }
            job.ownParent.Close();
        }
        if (node->fd.Valid()) {
            node->opened = true;
            if (!reader.Read(node->fd, node->contents) || reader.Error() != 0) {
                node->error = reader.Error();
            }
            for (std::size_t i = 0; i < node->contents.size(); ++i) {
                const DirEntry& e = node->contents[i];
                if (Delivered(e.Attributes, descendMask_) && (e.Attributes & faDirectory) != 0) {
                    Node* child = new Node;
                    child->parent = node;
                    child->name = node->contents.Name(e);
                    child->depth = node->depth + 1;
                    child->index = children.size();
                    child->bytes = sizeof(Node) + child->name.capacity();
                    children.push_back(child);
                }
            }
            if (children.empty()) {
                if (node->depth > 0) {
                    node->fd.Close();
                }
            } else {
                IdentityOf(node->fd, node->identity);
            }
        }
    } catch (const std::bad_alloc&) {
        for (Node* child : children) {
            delete child;
        }
        children.clear();
        node->contents = DirectoryContents();
        node->error = ENOMEM;
    }
}

void ReadAhead::CompleteLocked(Job& job, Chores& chores) {
    Node* node = job.node;
    const std::vector<Node*>& children = job.children;
    node->state = Node::State::Read;
    ++readAhead_;
    const std::size_t read = node->contents.Bytes();
    node->bytes += read;
    bytes_ += read;
    if (Node* parent = node->parent) {
        if (--parent->unopened == 0 && parent->depth > 0) {
            CloseLocked(parent, chores);
        }
    }
    if (!children.empty()) {
        // Right after the node: before anything known before it that follows it.
        Node* after = node->next;
        Node* prev = node;
        for (Node* child : children) {
            bytes_ += child->bytes;
            child->prev = prev;
            prev->next = child;
            prev = child;
            child->allNext = all_;
            all_->allPrev = child;
            all_ = child;
        }
        prev->next = after;
        if (after != nullptr) {
            after->prev = prev;
        } else {
            tail_ = prev;
        }
        node->unopened = children.size();
        node->alive = children.size();
        waiting_ += children.size();
        if (hint_ == nullptr || Before(node, hint_)) {
            hint_ = children.front();
        }
        if (node->depth > 0) {
            if (keptOpen_ < limits_.KeptOpen) {
                node->kept = true;
                ++keptOpen_;
            } else {
                chores.close.push_back(std::move(node->fd));
            }
        }
        // A waiting worker for each new directory but the one this thread goes on
        // to, as far as there are any.
        chores.wakeWorkers = std::min(chores.wakeWorkers + children.size() - 1, idle_);
    }
    peakBytes_ = std::max(peakBytes_, bytes_);
    if (node == head_ && walkWaiting_) {
        chores.wakeWalk = true; // only the walk waits for its head
    }
}

void ReadAhead::CloseLocked(Node* node, Chores& chores) {
    if (node->kept) {
        node->kept = false;
        --keptOpen_;
    }
    chores.close.push_back(std::move(node->fd));
}

// Frees a taken node once nothing below it needs it, and so on up (the walk deletes
// them, closing their descriptors, once it lets go of the lock).
void ReadAhead::ReleaseLocked(Node* node) {
    while (node != nullptr && node->state == Node::State::Taken && node->unopened == 0 &&
           node->alive == 0) {
        Node* parent = node->parent;
        if (node->allPrev != nullptr) {
            node->allPrev->allNext = node->allNext;
        } else {
            all_ = node->allNext;
        }
        if (node->allNext != nullptr) {
            node->allNext->allPrev = node->allPrev;
        }
        if (node->kept) {
            node->kept = false;
            --keptOpen_;
        }
        freed_.push_back(node);
        if (parent != nullptr) {
            --parent->alive;
        }
        node = parent;
    }
}

void ReadAhead::Unlink(Node* node) {
    if (hint_ == node) {
        hint_ = node->next;
    }
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head_ = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        tail_ = node->prev;
    }
    node->prev = node->next = nullptr;
}

// Whether a comes before b in pre-order (both alive, so are their ancestors).
bool ReadAhead::Before(const Node* a, const Node* b) {
    if (a == b) {
        return false;
    }
    const Node* x = a;
    const Node* y = b;
    while (x->depth > y->depth) {
        x = x->parent;
    }
    if (x == y) {
        return false; // b is above a
    }
    while (y->depth > x->depth) {
        y = y->parent;
    }
    if (x == y) {
        return true; // a is above b
    }
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x->index < y->index;
}

} // namespace plavun::fs
