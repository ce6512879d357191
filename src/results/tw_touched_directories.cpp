/*
 * Finds the touched folders that hold no files any more and offers them for removal. IsFolderEmpty
 * caches its answer in each node's Tag, and it may add untouched folders that lie between a node
 * and its touched children to the tree. WalkLevel walks the tree level by level and asks about
 * each empty folder. It carries the answers All and None on to the rest of the walk through a
 * shared memory value. Removals go children first, through Remove or RemoveLogged, which map the
 * path with the named folders set for the walk.
 */
#include "results/tw_touched_directories.h"

#include <string>
#include <vector>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "platform/dir_lister.h"
#include "platform/file_ops.h"
#include "platform/path_names.h"
#include "platform/user_interface.h"

namespace tw {

namespace {

enum : int { kAnswerYes = 0, kAnswerNo = 1, kAnswerAll = 2, kAnswerNone = 3 };
constexpr int kQuestionIcon = 2;
constexpr int kNoCountdown = -1;

std::string ParentFolder(const std::string& folder) {
  if (folder.size() < 2) return folder;
  // Paths end in a slash, so the search starts before that slash: "/a/b/" gives "/a/". A path with
  // no earlier slash is returned unchanged.
  const size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string::npos ? folder : folder.substr(0, slash + 1);
}

// A folder that is gone, or that we may not look into, must never be offered.
bool ListingSaysNotEmpty(uint32_t code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED;
}

}  // namespace

bool TTwTouchedDirectories::IsFolderEmpty(TDirEntry& node) {
  if (node.Tag == dtEmpty) return true;
  if (node.Tag == dtNotEmpty) return false;
  // The folder is marked not empty before looking, so every early return below leaves that answer
  // cached.
  node.Tag = dtNotEmpty;
  for (TDirEntry* child = node.FirstChild; child != nullptr; child = child->Next) {
    if (!IsFolderEmpty(*child)) return false;
  }
  TDirLister lister;
  if (const uint32_t code = lister.Open(node.Path)) {
    if (ListingSaysNotEmpty(code)) return false;
    node.Tag = dtEmpty;
    return true;
  }
  std::vector<std::string> subfolders;
  TSearchRec rec;
  while (lister.Next(rec)) {
    // A single file makes the folder not empty; subfolders are judged only after the listing ends.
    if ((rec.Attr & faDirectory) == 0) return false;
    subfolders.push_back(node.Path + rec.Name + "/");
  }
  if (lister.LastError() != 0 || !lister.TakeFailures().empty()) return false;
  lister.Close();
  for (const std::string& subfolder : subfolders) {
    if (!SubfolderAcceptable(node, subfolder)) return false;
  }
  node.Tag = dtEmpty;
  return true;
}

bool TTwTouchedDirectories::SubfolderAcceptable(TDirEntry& node, const std::string& subfolder) {
  const size_t prefix = node.Path.size();
  for (TDirEntry** link = &node.FirstChild; *link != nullptr; link = &(*link)->Next) {
    const int c = ComparePaths(subfolder, (*link)->Path, prefix);
    // A negative comparison from the end of node's path on stops the search over the children; a
    // positive one goes on to the next child.
    if (c < 0) return false;
    if (c > 0) continue;
    // At equal length the subfolder is this touched child, which the loop in IsFolderEmpty has
    // already found empty.
    if (subfolder.size() == (*link)->Path.size()) return true;
    if (subfolder.size() > (*link)->Path.size()) return false;
    // The subfolder lies between this folder and touched ones: it joins the tree.
    return IsFolderEmpty(*AdoptAt(link, subfolder, prefix));
  }
  return false;
}

int TTwTouchedDirectories::Ask(const TDirEntry& node, TUserInterface* ui) {
  // Without ui the answer is None, which makes WalkLevel keep everything.
  if (ui == nullptr) return kAnswerNone;
  // The dialog reads its text as a template; a folder named "50%d" must be shown as it is.
  const std::string text = EscapePercent(Format(Str(askDeleteEmptyDir), {node.Path}));
  const std::vector<std::string> labels{Str(lblYes), Str(lblNo), Str(lblAll), Str(lblNone)};
  return ui->CountdownDialog(text, Str(strConfirmation), kQuestionIcon, kAnswerYes, labels, kNoCountdown);
}

void TTwTouchedDirectories::RemoveSubtree(const TDirEntry& node) {
  // Children are removed first, so each folder is empty by the time its own removal is tried.
  for (const TDirEntry* child = node.FirstChild; child != nullptr; child = child->Next) RemoveSubtree(*child);
  static_cast<void>(RemoveLogged(node.Path));  // a folder that stays is named in the log
}

bool TTwTouchedDirectories::RemoveBottomUp(const TDirEntry& node, const TDirEntry* parent) {
  bool lastRemoved = true;
  for (const TDirEntry* child = node.FirstChild; child != nullptr; child = child->Next) {
    lastRemoved = RemoveBottomUp(*child, &node);
  }
  if (!lastRemoved || RemoveLogged(node.Path) != ERROR_SUCCESS) return false;
  if (parent == nullptr) return true;
  // The folders between this node and its tree parent were never added, but lay on the way.
  for (std::string folder = ParentFolder(node.Path); folder.size() > parent->Path.size();
       folder = ParentFolder(folder)) {
    if (Remove(folder) != ERROR_SUCCESS) break;
  }
  return true;
}

void TTwTouchedDirectories::WalkLevel(TDirEntry* first, const TDirEntry* parent, TUserInterface* ui,
                                      TMemory& memory) {
  for (TDirEntry* node = first; node != nullptr; node = node->Next) {
    // memory is shared by reference across the recursion, so an All or None given deep in the tree
    // also decides the rest of every level above it.
    if (memory == TMemory::KeepAll) return;
    if (memory == TMemory::DeleteAll) {
      // A folder that stays is named in the log, and so are those it keeps above it.
      for (; node != nullptr; node = node->Next) static_cast<void>(RemoveBottomUp(*node, parent));
      return;
    }
    if (!IsFolderEmpty(*node)) {
      // A folder that is not empty is never offered, but its touched children are.
      WalkLevel(node->FirstChild, node, ui, memory);
      continue;
    }
    switch (Ask(*node, ui)) {
      case kAnswerYes:
        RemoveSubtree(*node);
        break;
      case kAnswerAll:
        RemoveSubtree(*node);
        memory = TMemory::DeleteAll;
        break;
      case kAnswerNone:
        memory = TMemory::KeepAll;
        break;
      default:
        break;
    }
  }
}

uint32_t TTwTouchedDirectories::Remove(const std::string& folder) const {
  return RemoveEmptyFolder(ResolveNamedPart(folder, namedFolders_));
}

uint32_t TTwTouchedDirectories::RemoveLogged(const std::string& folder) const {
  const std::string path = ResolveNamedPart(folder, namedFolders_);
  const uint32_t error = RemoveEmptyFolder(path);
  if (error != ERROR_SUCCESS) LogMsgFmt(logEmptyFolderNotRemoved, {path, static_cast<int64_t>(error)}, error);
  return error;
}

void TTwTouchedDirectories::RemoveEmptyFolders(TUserInterface* ui, const std::vector<std::string>& namedFolders) {
  namedFolders_ = namedFolders;
  TMemory memory = TMemory::Ask;
  WalkLevel(First(), nullptr, ui, memory);
  // The tree is emptied after each run, and the named folders apply only during it.
  Free();
  namedFolders_.clear();
}

}  // namespace tw
