#pragma once
// What the add-folder dialog decides without its widgets: whether the typed or chosen
// folder can be added, what its folder label shows, and what OK hands back.
#include <string>
#include <string_view>

#include "platform/user_interface.h"

namespace tw {

class TBrowseFolderModel {
 public:
  // preset: the list and state the radio groups start with, and the folder, if any.
  explicit TBrowseFolderModel(const TFolderChoice& preset);

  // The edit field changed. A relative text is taken from base (the folder chosen in the
  // tree last, else the home folder) and "~" stands for the home folder; the result is
  // normalised and must name an existing folder.
  void SetFolderText(std::string_view text, std::string_view base);
  bool Valid() const { return valid_; }
  // lblDir: the full path while it is valid, else lblInvalidDirSelected.
  std::string DirCaption() const;
  const std::string& FullPath() const { return fullPath_; }

  int List() const { return list_; }
  void SetList(int list) { list_ = list == 1 ? 1 : 0; }
  int State() const { return state_; }
  void SetState(int state);

  // OK: the folder, the list and the state; empty folder while nothing valid is chosen.
  TFolderChoice Result() const;

 private:
  std::string fullPath_;
  bool valid_ = false;
  int list_ = 0;
  int state_ = 1;
};

// The home folder ($HOME, else the password entry's), without a trailing "/"; "/" when unknown.
std::string HomeFolder();

}  // namespace tw
