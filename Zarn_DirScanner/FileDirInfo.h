#pragma once
// The record of one entry the scanner found, and the array the scanner's lists are.

#include "Zarn_DirScanner/ChunkedArray.h"
#include "core/PathStore.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

struct TFileDirInfo {
    double Time = 0;       // last write, local time, days since 1899-12-30
    std::int32_t Size = 0; // low 32 bits of the size in bytes
    bool ReadOnly = false;
    bool Hidden = false;
    bool SysFile = false;
    bool Archive = false;
    std::string FullName; // Directory as given, one separator ('\' on Windows), the name
};

// A growable array of TFileDirInfo, indexable and iterable like a vector (size(),
// operator[], begin(), end()), whose elements are given out as values: it keeps
// compact records, their FullNames without repeating their directories (PathStore.h),
// and makes each element whole as it is read, so that a list of millions of entries
// holds some fifty bytes for each, its paths included. Its records are kept in
// chunks, so growing it never copies them.
class TFileDirInfoArray {
    class Iterator;

public:
    using value_type = TFileDirInfo;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = TFileDirInfo; // a value, made from what is kept
    using iterator = Iterator;
    using const_iterator = Iterator;

    size_type size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    TFileDirInfo operator[](size_type i) const;
    TFileDirInfo at(size_type i) const;
    TFileDirInfo front() const { return (*this)[0]; }
    TFileDirInfo back() const { return (*this)[size() - 1]; }
    Iterator begin() const;
    Iterator end() const;
    Iterator cbegin() const;
    Iterator cend() const;

    void push_back(const TFileDirInfo& info);
    // Removes every element and gives back all memory.
    void clear();

    // Bytes the array holds, the paths' included.
    size_type HeldBytes() const;

private:
    struct Record {
        double Time = 0;
        std::int32_t Size = 0;
        plavun::paths::PathStore::Directory Directory = plavun::paths::PathStore::kTop;
        plavun::paths::PathStore::Piece Name;
        std::uint16_t Length = 0;
        std::uint8_t Flags = 0;
    };

    class Iterator {
    public:
        // Reading one gives a value: a C++20 random-access iterator, and to older code
        // an input iterator.
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = TFileDirInfo;
        using difference_type = std::ptrdiff_t;
        using reference = TFileDirInfo;
        struct pointer {
            TFileDirInfo value;
            const TFileDirInfo* operator->() const { return &value; }
        };

        Iterator() = default;
        Iterator(const TFileDirInfoArray* owner, size_type index) : owner_(owner), index_(index) {}

        TFileDirInfo operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return {**this}; }
        TFileDirInfo operator[](difference_type n) const {
            return (*owner_)[index_ + static_cast<size_type>(n)];
        }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        Iterator& operator--() {
            --index_;
            return *this;
        }
        Iterator operator--(int) {
            Iterator old = *this;
            --index_;
            return old;
        }
        Iterator& operator+=(difference_type n) {
            index_ += static_cast<size_type>(n);
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            index_ -= static_cast<size_type>(n);
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const Iterator& a, const Iterator& b) {
            return a.index_ <=> b.index_;
        }

    private:
        const TFileDirInfoArray* owner_ = nullptr;
        size_type index_ = 0;
    };

    plavun::scanner::ChunkedArray<Record, 512> records_;
    plavun::paths::PathStore store_;
};

inline TFileDirInfoArray::Iterator TFileDirInfoArray::begin() const {
    return {this, 0};
}
inline TFileDirInfoArray::Iterator TFileDirInfoArray::end() const {
    return {this, size()};
}
inline TFileDirInfoArray::Iterator TFileDirInfoArray::cbegin() const {
    return begin();
}
inline TFileDirInfoArray::Iterator TFileDirInfoArray::cend() const {
    return end();
}
