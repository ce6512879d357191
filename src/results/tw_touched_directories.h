#pragma once
// The folders a file action took files from, and the search for those left empty.
#include <string>
#include <vector>

#include "results/directory_tree.h"

namespace tw {

class TUserInterface;

// Tag values of the empty-folder search.
enum : uint32_t { dtNotExamined = 0, dtEmpty = 1, dtNotEmpty = 2 };

class TTwTouchedDirectories : public TDirectoryTree {
 public:
  // Offers every folder that holds no files any more (and only touched folders below it)
  // for removal, with the answers Yes, No, All and None; ui null keeps everything.
  // Empties the tree. Failed removals leave the folder without a word. Folders are shown as
  // the scan listed them; symbolic links in the part of them the person named (namedFolders)
  // are followed to remove them, links below it never are.
  void RemoveEmptyFolders(TUserInterface* ui, const std::vector<std::string>& namedFolders = {});

  // True when the folder holds no file and every folder below it lies on the way to, or
  // is, a touched folder that is empty in the same sense. Caches the answer in Tag.
  bool IsFolderEmpty(TDirEntry& node);

 private:
  enum class TMemory { Ask, DeleteAll, KeepAll };

  void WalkLevel(TDirEntry* first, const TDirEntry* parent, TUserInterface* ui, TMemory& memory);
  int Ask(const TDirEntry& node, TUserInterface* ui);
  bool SubfolderAcceptable(TDirEntry& node, const std::string& subfolder);
  void RemoveSubtree(const TDirEntry& node);
  [[nodiscard]] bool RemoveBottomUp(const TDirEntry& node, const TDirEntry* parent);
  // Folders that lay on the way may hold other things: only a failure to remove a folder
  // found empty is logged.
  [[nodiscard]] uint32_t Remove(const std::string& folder) const;
  [[nodiscard]] uint32_t RemoveLogged(const std::string& folder) const;

  std::vector<std::string> namedFolders_;
};

}  // namespace tw
