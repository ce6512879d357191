#pragma once
// Making sure a duplicate that is about to go is not the last copy of its content. The copy
// that stays must be another directory entry (not the same path spelt twice, nor the same
// name reached through a folder alias or bind mount, nor the file bind-mounted onto another
// name; a hard link is another entry, and the content stays with it) and, where the
// content goes away with the file, hold the same
// bytes: equal size and CRC32 can still hide two different files.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_ops.h"

namespace tw {

class TEntryPlace;

// What the copy that is meant to stay turned out to be.
enum class TCopyState {
  Same,       // another entry (with the same bytes, when they were compared)
  Missing,    // gone, or no longer a regular file
  SameEntry,  // the very file that is to go, under another name
  Differs,    // another size or other bytes, or it could not be read
};

class TCopyCheck {
 public:
  // Takes the file that is to go. It must still match expect (nullptr: any regular file);
  // ERROR_FILE_CHANGED when it does not, another Windows error when it cannot be looked at.
  // withContent opens it for the byte comparison.
  [[nodiscard]] uint32_t Take(const std::string& path, const TFileExpect* expect, bool withContent);
  // What kept is to the file taken last. Bytes are compared when the file was taken
  // withContent.
  TCopyState Compare(const std::string& kept);
  // Hands every byte of the file taken last (taken withContent) to sink, block by block;
  // false when it could not be read whole.
  [[nodiscard]] bool ReadTaken(const std::function<void(const char*, size_t)>& sink);

 private:
  bool SameBytes(const TFileHandle& kept);

  // The same name in the same folder, whatever path led to that folder.
  bool IsTakenEntry(const TEntryPlace& place, const std::string& kept) const;

  TFileHandle file_;
  struct stat taken_ {};
  struct stat takenFolder_ {};
  bool takenFolderKnown_ = false;
  std::string takenName_;
  bool takenMountRoot_ = true;
  bool withContent_ = false;
  // Kept from file to file: a run compares thousands of files.
  std::vector<char> mine_;
  std::vector<char> theirs_;
};

}  // namespace tw
