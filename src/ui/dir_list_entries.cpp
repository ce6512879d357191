/*
 * Writes and reads the drag-and-drop block of folder-list entries and decides how a dropped entry
 * arrives. Decoding checks every length against the bytes still left, so a short or forged block
 * yields nothing rather than a partial list.
 */
#include "ui/dir_list_entries.h"

namespace tw {

namespace {

void PutLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads bytes little-endian at pos; false when the block ends first.
bool GetLittle(std::string_view block, size_t& pos, int bytes, uint32_t& value) {
  // Testing pos first keeps block.size() - pos from wrapping.
  if (pos > block.size() || block.size() - pos < static_cast<size_t>(bytes)) return false;
  value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(block[pos + i])) << (8 * i);
  pos += static_cast<size_t>(bytes);
  return true;
}

}  // namespace

std::string EncodeDirListEntries(const std::vector<TFolderEntry>& entries) {
  std::string out;
  PutLittle(out, static_cast<uint32_t>(entries.size()), 4);
  for (const TFolderEntry& entry : entries) {
    PutLittle(out, entry.State, 2);
    // The length counts the terminating zero. The entry ab with state 1 is written as 01 00, then
    // 03 00 00 00, then a, b, 00.
    PutLittle(out, static_cast<uint32_t>(entry.Text.size() + 1), 4);
    out += entry.Text;
    out.push_back('\0');
  }
  return out;
}

std::optional<std::vector<TFolderEntry>> DecodeDirListEntries(std::string_view block) {
  size_t pos = 0;
  uint32_t count = 0;
  if (!GetLittle(block, pos, 4, count)) return std::nullopt;
  std::vector<TFolderEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t state = 0;
    uint32_t length = 0;
    if (!GetLittle(block, pos, 2, state) || !GetLittle(block, pos, 4, length)) return std::nullopt;
    // A zero length is refused because length - 1 would wrap. The check against the bytes left
    // comes before the substr and indexing below.
    if (state > dsArchiveIgnore || length == 0 || length > block.size() - pos) return std::nullopt;
    const std::string_view path = block.substr(pos, length - 1);
    if (block[pos + length - 1] != '\0' || path.find('\0') != std::string_view::npos) return std::nullopt;
    entries.push_back({std::string(path), static_cast<TDirState>(state)});
    pos += length;
  }
  return entries;
}

TDirState DroppedEntryState(TDirState state, bool rightButton) {
  if (!rightButton) return state;
  switch (state) {
    case dsSimple:
    case dsRecursive:
      return dsExclude;
    case dsExclude:
      return dsRecursive;
    default:
      return state;
  }
}

bool DropMovesEntry(bool ctrl, bool shift, bool rightButton, bool internal) {
  // Ctrl takes precedence over Shift, and Shift over the button and where the drag came from.
  if (ctrl) return false;
  if (shift) return true;
  return internal && !rightButton;
}

}  // namespace tw
