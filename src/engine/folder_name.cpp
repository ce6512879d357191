#include "engine/folder_name.h"

#include <memory>
#include <utility>
#include <vector>

namespace tw {

TFolderName::TFolderName(std::string text) {
  if (text.empty()) return;
  auto node = std::make_unique<TShared>();
  node->Length = text.size();
  node->Part = std::move(text);
  shared_ = node.release();  // owned by the count from now on
}

TFolderName::TFolderName(const TFolderName& parent, std::string_view part) {
  if (part.empty()) {
    shared_ = parent.shared_;
    Retain();
    return;
  }
  auto node = std::make_unique<TShared>();
  node->Length = parent.size() + part.size();
  node->Part.assign(part);
  if (parent.shared_ != nullptr) {
    parent.Retain();
    node->Parent = parent.shared_;
  }
  shared_ = node.release();  // owned by the count from now on
}

TFolderName& TFolderName::operator=(const TFolderName& other) noexcept {
  if (shared_ == other.shared_) return *this;
  other.Retain();
  Release();
  shared_ = other.shared_;
  return *this;
}

TFolderName& TFolderName::operator=(TFolderName&& other) noexcept {
  if (this == &other) return *this;
  Release();
  shared_ = other.shared_;
  other.shared_ = nullptr;
  return *this;
}

void TFolderName::Release() noexcept {
  TShared* node = std::exchange(shared_, nullptr);
  // A loop, not a chain of destructors: the last name of a deep tree lets go of every
  // parent in turn, and one stack frame per level could run out of stack.
  while (node != nullptr && node->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    TShared* parent = node->Parent;
    delete node;
    node = parent;
  }
}

const std::string& TFolderName::TShared::Text() const {
  if (Parent == nullptr) return Part;
  if (const std::string* whole = whole_.load(std::memory_order_acquire); whole != nullptr) return *whole;
  auto built = std::make_unique<std::string>(BuildWhole());
  std::string* first = nullptr;
  if (whole_.compare_exchange_strong(first, built.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    return *built.release();  // owned by the node from now on
  }
  return *first;  // another thread put it together meanwhile; both are the same text
}

std::string TFolderName::TShared::BuildWhole() const {
  // Up to the nearest name whose whole text is at hand, without recursion, then down again.
  std::vector<const TShared*> below;
  const TShared* node = this;
  const std::string* base = nullptr;
  for (;;) {
    if (node->Parent == nullptr) {
      base = &node->Part;
      break;
    }
    if (const std::string* whole = node->whole_.load(std::memory_order_acquire); whole != nullptr) {
      base = whole;
      break;
    }
    below.push_back(node);
    node = node->Parent;
  }
  std::string text;
  text.reserve(Length);
  text.append(*base);
  for (auto it = below.rbegin(); it != below.rend(); ++it) text.append((*it)->Part);
  return text;
}

const std::string& TFolderName::Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace tw
