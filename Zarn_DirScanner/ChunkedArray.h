/*
 * Elements live in separately allocated blocks of raw memory, and a vector holds the pointers to
 * them. Appending constructs in the next free slot and allocates a block only when the existing
 * ones are full; indexing, iteration and destruction all find their slot through Address. size_
 * alone tells which slots hold live objects, so freeing a block destroys nothing and clear has to
 * run the destructors first. References to elements survive appending, because only the pointer
 * table is ever reallocated.
 */
#pragma once
// A growable array that keeps its elements in fixed-size chunks: growing never moves
// an element, and the unused room is at most one chunk, which keeps a long list of
// small records close to the records' own size.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace plavun::scanner {

template <class T, std::size_t ChunkSize> class ChunkedArray {
    template <bool Const> class Iter;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    ChunkedArray() = default;
    ChunkedArray(const ChunkedArray& other) {
        for (const T& value : other) {
            push_back(value);
        }
    }
    // size_ must drop to 0 along with the chunks: other's destructor still runs clear, which would
    // otherwise look for elements in chunks it no longer has.
    ChunkedArray(ChunkedArray&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {
        other.chunks_.clear();
    }
    ~ChunkedArray() { clear(); }
    ChunkedArray& operator=(const ChunkedArray& other) {
        if (this != &other) {
            // The copy is built aside first, so if copying an element throws, this array still has
            // its old contents.
            ChunkedArray copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ChunkedArray& operator=(ChunkedArray&& other) noexcept {
        if (this != &other) {
            // Assigning over chunks_ would free the old blocks without running their elements'
            // destructors, so the elements go first.
            clear();
            chunks_ = std::move(other.chunks_);
            size_ = std::exchange(other.size_, 0);
            other.chunks_.clear();
        }
        return *this;
    }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Elements the chunks have room for.
    size_type capacity() const { return chunks_.size() * ChunkSize; }
    // Bytes the array itself holds: its chunks and its table of them (not what the
    // elements own elsewhere).
    size_type StorageBytes() const {
        // The table is counted by its capacity, spare pointers included. With ChunkSize 512, 600
        // elements take two chunks, so 1024 * sizeof(T) plus the table.
        return capacity() * sizeof(T) + chunks_.capacity() * sizeof(Chunk);
    }

    T& operator[](size_type i) { return *Address(i); }
    const T& operator[](size_type i) const { return *Address(i); }
    T& at(size_type i) {
        Check(i);
        return (*this)[i];
    }
    const T& at(size_type i) const {
        Check(i);
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    // Needs a non-empty array: at size 0 the index wraps round to the largest size_type.
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args> T& emplace_back(Args&&... args) {
        if (size_ == capacity()) {
            chunks_.emplace_back(static_cast<T*>(::operator new(ChunkSize * sizeof(T))));
        }
        // size_ grows only after the constructor returns, so a throwing constructor leaves the
        // slot uncounted and the next call uses it again.
        T* slot = ::new (static_cast<void*>(Address(size_))) T(std::forward<Args>(args)...);
        ++size_;
        return *slot;
    }

    // Removes every element and gives back all memory.
    void clear() {
        // Destroys from last to first, while the chunks still exist.
        for (size_type i = size_; i > 0; --i) {
            Address(i - 1)->~T();
        }
        size_ = 0;
        chunks_.clear();
        chunks_.shrink_to_fit();
    }

private:
    // A position is the array's address and an index, not an element pointer, so appending leaves
    // iterators usable, though an earlier end() then refers to the first element added since.
    template <bool Const> class Iter {
        using Owner = std::conditional_t<Const, const ChunkedArray, ChunkedArray>;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;

        Iter() = default;
        Iter(Owner* owner, size_type index) : owner_(owner), index_(index) {}
        operator Iter<true>() const { return {owner_, index_}; }

        reference operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return &(*owner_)[index_]; }
        // A negative n becomes a huge unsigned value, and the sum wraps back to the right index: 5
        // + (-2) gives 3.
        reference operator[](difference_type n) const { return (*owner_)[index_ + n]; }
        Iter& operator++() {
            ++index_;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++index_;
            return old;
        }
        Iter& operator--() {
            --index_;
            return *this;
        }
        Iter operator--(int) {
            Iter old = *this;
            --index_;
            return old;
        }
        Iter& operator+=(difference_type n) {
            index_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            index_ -= n;
            return *this;
        }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) {
            // Both indexes turn signed before subtracting, so 2 - 5 gives -3.
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        // Only indexes are compared, so both iterators must come from the same array.
        friend bool operator==(const Iter& a, const Iter& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.index_ <=> b.index_; }

    private:
        Owner* owner_ = nullptr;
        size_type index_ = 0;
    };

    // A chunk's raw memory; its first elements are constructed, up to size().
    struct FreeRaw {
        // The default deleter would also destroy one T, which clear has already done.
        void operator()(T* p) const { ::operator delete(p); }
    };
    using Chunk = std::unique_ptr<T, FreeRaw>;

    // With ChunkSize 512, index 1000 is chunk 1, offset 488. Nothing is checked here; index size_
    // is valid only for constructing, once a chunk has room for it.
    T* Address(size_type i) const { return chunks_[i / ChunkSize].get() + i % ChunkSize; }
    void Check(size_type i) const {
        if (i >= size_) {
            throw std::out_of_range("ChunkedArray index out of range");
        }
    }

    std::vector<Chunk> chunks_;
    size_type size_ = 0;
};

} // namespace plavun::scanner
