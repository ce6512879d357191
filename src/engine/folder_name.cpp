#include "engine/folder_name.h"

#include <utility>

namespace tw {

TFolderName::TFolderName(std::string text) {
  if (text.empty()) return;
  shared_ = new TShared;  // owned by the count; the last name to go deletes it
  shared_->Text = std::move(text);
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

void TFolderName::Release() {
  if (shared_ == nullptr) return;
  if (shared_->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
  shared_ = nullptr;
}

const std::string& TFolderName::Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace tw
