#pragma once
// An ordered tree of folder paths: a node's children are the folders of the tree that lie
// below it, siblings sorted. A node's parent is its nearest added ancestor, not necessarily
// its parent folder. Paths end in "/" and are compared byte for byte, as Linux names are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw {

struct TDirEntry {
  TDirEntry* Next = nullptr;        // next sibling, in sort order
  TDirEntry* FirstChild = nullptr;  // first folder of the tree below this one
  std::string Path;                 // always ends in "/"
  uint32_t Tag = 0;                 // the user's: 0 when made
};

class TDirectoryTree {
 public:
  TDirectoryTree() = default;
  virtual ~TDirectoryTree() = default;
  TDirectoryTree(const TDirectoryTree&) = delete;
  TDirectoryTree& operator=(const TDirectoryTree&) = delete;

  // The node of the folder, added when missing; a missing trailing "/" is supplied.
  TDirEntry* FindOrAdd(std::string_view path);
  // Frees every node.
  void Free();

  TDirEntry* First() const { return first_; }
  bool Empty() const { return first_ == nullptr; }
  size_t NodeCount() const { return nodes_.size(); }

  // Before (<0), equal (0: one is a prefix of the other) or after (>0), looking only at
  // the bytes from prefix on and over the length of the shorter path.
  static int ComparePaths(std::string_view a, std::string_view b, size_t prefix);

 protected:
  // Puts a new node for path where *link is, adopting that node and every following sibling
  // that lies below path as its children.
  TDirEntry* AdoptAt(TDirEntry** link, const std::string& path, size_t prefix);

 private:
  TDirEntry* NewNode(const std::string& path);

  TDirEntry* first_ = nullptr;
  std::vector<std::unique_ptr<TDirEntry>> nodes_;  // owns every node, linked or not
  std::unordered_map<std::string, TDirEntry*> index_;
};

}  // namespace tw
