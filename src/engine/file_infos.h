#pragma once
// The record of one candidate file, catalogue entry or archive entry.
// Records travel in chains (job queue, pool group, candidate set); whoever holds the chain owns it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/folder_name.h"

namespace tw {

enum : uint8_t {
  fiCrcKnown = 0x01,
  fiSampleKnown = 0x02,
  fiIoError = 0x04,
  fiLibrary = 0x08,
  fiVirtual = 0x10,
  fiInZip = 0x20,
  fiDatePacked = 0x40,
  // MiddleSample (and Crc, for a range short enough to be read whole) hold what was read
  // while the walk still ran, not yet values of the record: only the read-ahead looks at
  // them, and it clears them before the comparison starts.
  fiEarly = 0x80,
};

struct TFileInfos {
  TFileInfos* Next = nullptr;
  std::string Name;
  std::unique_ptr<char[]> NameKey;  // zero-terminated comparison key, computed by the grouping
  TFolderName Path;                 // folder, always ending in "/"; "box.zip>/inner/" for entries
  uint64_t Size = 0;
  uint64_t Date = 0;  // local FILETIME, or the packed date when fiDatePacked is set
  uint32_t Attributes = 0;
  uint32_t Crc = 0;
  uint32_t MiddleSample = 0;
  uint8_t Flags = 0;
};

using TFileInfosPtr = std::unique_ptr<TFileInfos>;

inline TFileInfosPtr NewFileInfos() { return std::make_unique<TFileInfos>(); }

// Frees one record (its NameKey and strings go with it); Next is not followed.
inline void FreeFileInfos(TFileInfos* record) { delete record; }

// Frees a whole chain iteratively, so that a chain of millions never recurses.
inline void FreeFileChain(TFileInfos* head) {
  while (head != nullptr) {
    TFileInfos* next = head->Next;
    FreeFileInfos(head);
    head = next;
  }
}

// Owner of a chain of records, linked through Next, with O(1) append.
class TFileChain {
 public:
  TFileChain() = default;
  explicit TFileChain(TFileInfos* head) { Adopt(head); }
  TFileChain(const TFileChain&) = delete;
  TFileChain& operator=(const TFileChain&) = delete;
  TFileChain(TFileChain&& other) noexcept { *this = std::move(other); }
  TFileChain& operator=(TFileChain&& other) noexcept {
    if (this != &other) {
      Clear();
      head_ = other.head_;
      tail_ = other.tail_;
      count_ = other.count_;
      other.head_ = other.tail_ = nullptr;
      other.count_ = 0;
    }
    return *this;
  }
  ~TFileChain() { Clear(); }

  void Append(TFileInfosPtr record) {
    TFileInfos* raw = record.release();
    raw->Next = nullptr;
    if (tail_ == nullptr) {
      head_ = raw;
    } else {
      tail_->Next = raw;
    }
    tail_ = raw;
    ++count_;
  }
  void Prepend(TFileInfosPtr record) {
    TFileInfos* raw = record.release();
    raw->Next = head_;
    head_ = raw;
    if (tail_ == nullptr) tail_ = raw;
    ++count_;
  }
  // Moves every record of other to the end of this chain.
  void Splice(TFileChain& other) {
    if (other.head_ == nullptr) return;
    if (tail_ == nullptr) {
      head_ = other.head_;
    } else {
      tail_->Next = other.head_;
    }
    tail_ = other.tail_;
    count_ += other.count_;
    other.head_ = other.tail_ = nullptr;
    other.count_ = 0;
  }
  TFileInfosPtr PopFront() {
    if (head_ == nullptr) return nullptr;
    TFileInfos* raw = head_;
    head_ = raw->Next;
    if (head_ == nullptr) tail_ = nullptr;
    raw->Next = nullptr;
    --count_;
    return TFileInfosPtr(raw);
  }
  // Hands the chain over (to a set receiver); this object is empty afterwards.
  TFileInfos* Release() {
    TFileInfos* head = head_;
    head_ = tail_ = nullptr;
    count_ = 0;
    return head;
  }
  void Clear() {
    FreeFileChain(head_);
    head_ = tail_ = nullptr;
    count_ = 0;
  }

  TFileInfos* Head() const { return head_; }
  TFileInfos* Tail() const { return tail_; }
  size_t Count() const { return count_; }
  bool Empty() const { return head_ == nullptr; }

 private:
  void Adopt(TFileInfos* head) {
    head_ = head;
    tail_ = nullptr;
    count_ = 0;
    for (TFileInfos* p = head; p != nullptr; p = p->Next) {
      tail_ = p;
      ++count_;
    }
  }

  TFileInfos* head_ = nullptr;
  TFileInfos* tail_ = nullptr;
  size_t count_ = 0;
};

}  // namespace tw
