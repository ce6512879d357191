/*
 * Keeps folder paths in a tree of sibling lists sorted in byte order, with a hash index for direct
 * lookups. FindOrAdd walks down from the first node, comparing only the bytes after the parent's
 * path. When a new folder is an ancestor of existing siblings, AdoptAt puts it in their place.
 * nodes_ owns every node and the links are raw pointers, so nodes stay valid until Free.
 */
#include "results/directory_tree.h"

#include <algorithm>

namespace tw {

int TDirectoryTree::ComparePaths(std::string_view a, std::string_view b, size_t prefix) {
  const size_t length = std::min(a.size(), b.size());
  prefix = std::min(prefix, length);
  // With "/a/" and "/a/b/" only three bytes are compared, and they are equal, so 0 means one path
  // lies inside the other.
  const int c = a.substr(prefix, length - prefix).compare(b.substr(prefix, length - prefix));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TDirEntry* TDirectoryTree::NewNode(const std::string& path) {
  nodes_.push_back(std::make_unique<TDirEntry>());
  TDirEntry* node = nodes_.back().get();
  node->Path = path;
  index_.emplace(path, node);
  return node;
}

TDirEntry* TDirectoryTree::AdoptAt(TDirEntry** link, const std::string& path, size_t prefix) {
  TDirEntry* first = *link;
  TDirEntry* last = first;
  // Adding "/a/" where the siblings are "/a/b/", "/a/c/" and "/b/" adopts the first two, and "/b/"
  // becomes the new node's next sibling.
  while (last->Next != nullptr && path.size() < last->Next->Path.size() &&
         ComparePaths(path, last->Next->Path, prefix) == 0) {
    last = last->Next;
  }
  TDirEntry* node = NewNode(path);
  node->FirstChild = first;
  node->Next = last->Next;
  last->Next = nullptr;
  *link = node;
  return node;
}

TDirEntry* TDirectoryTree::FindOrAdd(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  // Files of one folder come in runs, so most calls end here.
  if (const auto hit = index_.find(path); hit != index_.end()) return hit->second;

  TDirEntry** link = &first_;
  size_t prefix = 0;
  for (;;) {
    TDirEntry* node = *link;
    if (node == nullptr) return *link = NewNode(path);
    const int c = ComparePaths(path, node->Path, prefix);
    if (c < 0) {
      TDirEntry* added = NewNode(path);
      added->Next = node;
      return *link = added;
    }
    if (c > 0) {
      link = &node->Next;
      continue;
    }
    if (path.size() < node->Path.size()) return AdoptAt(link, path, prefix);
    if (path.size() == node->Path.size()) return node;
    // Descend: every child shares the bytes before prefix, so only the rest is compared.
    prefix = node->Path.size();
    link = &node->FirstChild;
  }
}

void TDirectoryTree::Free() {
  first_ = nullptr;
  index_.clear();
  nodes_.clear();
}

}  // namespace tw
