#pragma once
// The folder part of a record's path, shared by every record of one folder: a tree of
// a million files in a few thousand folders keeps a few thousand folder strings, not a
// million. The text never changes once made; copying a name shares it.
//
// A name can also be made below another one: it keeps its parent (shared) and its own part
// only, and puts the whole text together the first time anybody asks for it. A tree whose
// folders are rebuilt from their parents (a catalogue) then costs memory in proportion to
// its folders, not to the sum of their depths, and only the folders that are looked at
// ever hold their whole path.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tw {

class TFolderName {
 public:
  TFolderName() = default;
  // Implicit, so a record's folder can be set from any text.
  TFolderName(std::string text);  // NOLINT(google-explicit-constructor)
  explicit TFolderName(std::string_view text) : TFolderName(std::string(text)) {}
  TFolderName(const char* text) : TFolderName(std::string(text)) {}       // NOLINT
  // The folder part below parent: its text is parent's followed by part (which ends in "/").
  TFolderName(const TFolderName& parent, std::string_view part);
  TFolderName(const TFolderName& other) noexcept : shared_(other.shared_) { Retain(); }
  TFolderName(TFolderName&& other) noexcept : shared_(other.shared_) { other.shared_ = nullptr; }
  TFolderName& operator=(const TFolderName& other) noexcept;
  TFolderName& operator=(TFolderName&& other) noexcept;
  ~TFolderName() { Release(); }

  // A name made below a parent puts its text together here the first time (on any thread).
  const std::string& str() const { return shared_ != nullptr ? shared_->Text() : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  std::string_view view() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  // Known without putting the text together.
  size_t size() const { return shared_ != nullptr ? shared_->Length : 0; }
  bool empty() const { return size() == 0; }
  char back() const { return str().back(); }

  // Whether two names share one text (then they are surely equal).
  bool SameText(const TFolderName& other) const { return shared_ == other.shared_; }

  // Friends found only beside a folder name, so they never make other comparisons ambiguous.
  friend bool operator==(const TFolderName& a, const TFolderName& b) { return a.SameText(b) || a.str() == b.str(); }
  friend bool operator==(const TFolderName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TFolderName& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TFolderName& a, const char* b) { return a.view() == b; }
  friend std::string operator+(const TFolderName& folder, std::string_view rest) {
    std::string out;
    out.reserve(folder.size() + rest.size());
    out.append(folder.str()).append(rest);
    return out;
  }
  friend std::string operator+(const TFolderName& folder, const std::string& rest) {
    return folder + std::string_view(rest);
  }
  friend std::string operator+(const TFolderName& folder, const char* rest) { return folder + std::string_view(rest); }
  friend std::string operator+(const std::string& front, const TFolderName& folder) { return front + folder.str(); }
  friend std::string operator+(const char* front, const TFolderName& folder) { return front + folder.str(); }
  friend std::ostream& operator<<(std::ostream& out, const TFolderName& folder) { return out << folder.str(); }

 private:
  // Owned by its count: the last name to let go deletes it, and then lets go of its parent.
  struct TShared {
    TShared() = default;
    TShared(const TShared&) = delete;
    TShared& operator=(const TShared&) = delete;
    ~TShared() { delete whole_.load(std::memory_order_acquire); }

    const std::string& Text() const;

    std::atomic<uint32_t> Count{1};
    TShared* Parent = nullptr;  // holds one count of it; null for a name made from a whole text
    size_t Length = 0;          // of the whole text
    std::string Part;           // the whole text without a parent; else the part below it

   private:
    std::string BuildWhole() const;

    // The whole text of a name with a parent, once asked for; owned by this node.
    mutable std::atomic<std::string*> whole_{nullptr};
  };
  static const std::string& Empty();
  void Retain() const {
    if (shared_ != nullptr) shared_->Count.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept;

  TShared* shared_ = nullptr;
};

}  // namespace tw
