#pragma once
// Folder-list entries carried by drag and drop between the two folder lists, in the
// program's private format: a 32-bit count, then per entry a 16-bit state (the folder-list
// state in the low byte), a 32-bit length (the path's bytes plus one) and the path ending in
// a zero byte. Little-endian throughout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/folder_list.h"

namespace tw {

// The MIME type under which the window offers and accepts the format.
inline constexpr std::string_view kDirListEntriesMimeType = "application/x-twinsift-list-entry";

std::string EncodeDirListEntries(const std::vector<TFolderEntry>& entries);
// Nothing when the block is cut short, claims more than it holds, names a state that is no
// folder-list state, or a path lacks its zero byte or holds one inside.
std::optional<std::vector<TFolderEntry>> DecodeDirListEntries(std::string_view block);

// The state an entry dragged from a folder list arrives with: with the right button a
// folder to scan becomes an exclusion and an exclusion a recursive folder.
TDirState DroppedEntryState(TDirState state, bool rightButton);

// Whether a drop of our own entries moves them rather than copying: Ctrl copies (also with
// Shift, where a link would make no sense), Shift moves; otherwise an entry dragged from a
// list of this window (internal) moves, unless it was dragged with the right button.
bool DropMovesEntry(bool ctrl, bool shift, bool rightButton, bool internal);

}  // namespace tw
