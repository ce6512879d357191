/*
 * Keeps the mask list's lines and selection consistent as masks are added, moved and deleted. It
 * also compiles the checked masks for a scan and turns typed or dropped text into masks.
 */
#include "ui/mask_list_box.h"

#include <algorithm>
#include <utility>

#include "platform/mask.h"

namespace tw {

bool TMaskListBox::CheckedMasks(TMaskList& out, std::string& badMask) const {
  TMaskList masks;
  for (const TCheckListLine& line : Items) {
    if (!line.Checked) continue;
    if (!IsValidMask(line.Text)) {
      badMask = line.Text;
      return false;
    }
    masks.Add(TMask(line.Text));
  }
  out = std::move(masks);
  return true;
}

int TMaskListBox::IndexOf(std::string_view mask) const {
  for (int i = 0; i < Count(); ++i) {
    if (Items[static_cast<size_t>(i)].Text == mask) return i;
  }
  return -1;
}

void TMaskListBox::Add(std::string_view mask, bool checked) {
  // Folding case before the lookup makes masks that differ only in case the same line.
  const std::string text = FoldCaseUtf8(mask);
  const int existing = IndexOf(text);
  if (existing >= 0) {
    // Example: with lines a, b, c and c selected, adding "A" removes a and shifts the selection to
    // 1, so c stays selected; a is then appended at the end.
    const bool wasSelected = ItemIndex == existing;
    Items.erase(Items.begin() + existing);
    if (ItemIndex > existing) --ItemIndex;
    Items.push_back({text, checked});
    if (wasSelected) ItemIndex = Count() - 1;
    return;
  }
  Items.push_back({text, checked});
  if (ItemIndex < 0) ItemIndex = 0;
}

void TMaskListBox::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Items.erase(Items.begin() + index);
  if (ItemIndex > index) {
    --ItemIndex;
  } else if (ItemIndex == index) {
    // The line that slid into the deleted place is selected, otherwise the new last line; an
    // emptied list ends at -1.
    ItemIndex = std::min(index, Count() - 1);
  }
}

void TMaskListBox::Clear() {
  Items.clear();
  ItemIndex = -1;
}

void TMaskListBox::UncheckAll() {
  for (auto& line : Items) line.Checked = false;
}

bool LooksLikeBareExtension(std::string_view text) {
  if (text.empty() || text.front() != '.') return false;
  const size_t length = Utf8Length(text);
  // The length counts UTF-8 characters including the dot: ".bak" is 4 and qualifies, ".backup" is
  // 7 and does not.
  if (length < 2 || length > 5) return false;
  return text.substr(1).find_first_of(".*? ") == std::string_view::npos;
}

std::string MaskForDroppedFile(std::string_view path, bool wholeName) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (wholeName) return std::string(name);
  const size_t dot = name.find_last_of('.');
  // A name with no dot, or whose last dot starts it such as ".profile", gives an empty mask;
  // "a/b.tar.gz" gives "*.gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return "*" + std::string(name.substr(dot));
}

}  // namespace tw
