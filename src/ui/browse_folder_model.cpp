/*
 * Keeps the add-folder dialog's state apart from its widgets. A typed folder text is trimmed, has
 * "~" expanded, is normalised against a base folder, and is kept only if it names an existing
 * folder. The constructor passes the preset through the same setters, so list and state values out
 * of range are corrected. Result hands back the folder only while it is valid.
 */
#include "ui/browse_folder_model.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "messages/message_catalogue.h"
#include "platform/path_names.h"

namespace tw {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trimmed(std::string_view text) {
  // Trims only spaces and tabs; a text with nothing else becomes empty.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string HomeFolder() {
  std::string home;
  // An empty $HOME falls through to the password entry.
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  }
  // A missing or relative home gives "/", so callers always resolve against an absolute folder.
  if (home.empty() || home.front() != '/') return "/";
  return NormalisePath(home, "/");
}

TBrowseFolderModel::TBrowseFolderModel(const TFolderChoice& preset) {
  SetList(preset.list);
  SetState(preset.state);
  if (!preset.folder.empty()) SetFolderText(preset.folder, "/");
}

// Values outside 0..3 fall back to 1, the member's default.
void TBrowseFolderModel::SetState(int state) { state_ = state >= 0 && state <= 3 ? state : 1; }

void TBrowseFolderModel::SetFolderText(std::string_view typed, std::string_view base) {
  std::string text = Trimmed(typed);
  // Cleared first, so a text that fails any later test leaves the model invalid instead of still
  // holding the previous folder.
  fullPath_.clear();
  valid_ = false;
  if (text.empty()) return;
  // Only "~" alone or followed by "/" expands, so "~user" stays a relative name; with home
  // "/home/u", "~/a" becomes "/home/u/a".
  if (text == "~" || text.starts_with("~/")) text = HomeFolder() + text.substr(1);
  std::string from(base);
  if (from.empty() || from.front() != '/') from = HomeFolder();
  const std::string full = NormalisePath(text, from);
  if (!IsFolder(full)) return;
  fullPath_ = full;
  valid_ = true;
}

std::string TBrowseFolderModel::DirCaption() const { return valid_ ? fullPath_ : Str(lblInvalidDirSelected); }

TFolderChoice TBrowseFolderModel::Result() const {
  TFolderChoice choice;
  choice.folder = valid_ ? fullPath_ : std::string();
  choice.list = list_;
  choice.state = state_;
  return choice;
}

}  // namespace tw
