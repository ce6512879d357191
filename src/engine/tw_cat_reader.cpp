#include "engine/tw_cat_reader.h"

#include <utility>

#include "catalogue/little_endian.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/file_time.h"

namespace tw {

namespace {

// Only these bits of the stored flags byte mean anything in a catalogue; anything else
// (such as a packed date) would make the record lie about its own fields.
constexpr uint8_t kCatalogueFlagBits = fiCrcKnown | fiSampleKnown;

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TTwCatReader::TTwCatReader(TBrowseSink& sink, std::string catalogPath)
    : sink_(sink), catalogPath_(std::move(catalogPath)), rootPath_(FileNamePart(catalogPath_) + ">/") {}

bool TTwCatReader::Read() {
  sink_.PostSourceStatus(catalogPath_);
  // A catalogue is always read whole, whatever the walk around it does with folders.
  attributes_ = sink_.AttribFilter();
  attributes_.ExcludeMask &= ~static_cast<uint32_t>(faDirectory);
  sizes_ = &sink_.SizeFilter();
  names_ = &sink_.NameFilter();
  library_ = sink_.CurrentListIsLibrary();
  const int status = cat_.OpenRead(catalogPath_);
  if (status != csReady) {
    if (cat_.LastError() != 0) {
      LogReadError(cat_.LastError());
    } else {
      unreadable_ = true;
    }
    return false;
  }
  dirAttributes_ = (cat_.Header().Flags & cfDirAttributes) != 0;
  baseId_ = cat_.Header().BaseId;
  slotCount_ = cat_.DirectorySlotCount();
  folders_.clear();
  const TTwCatfile::TCallback callback = [this](uint32_t, int kind, const uint8_t* bytes, size_t length) {
    return Callback(kind, bytes, length);
  };
  while (cat_.ReadEntry(callback)) {
  }
  if (cat_.LastError() != 0) {
    LogReadError(cat_.LastError());
  } else if (cat_.Truncated()) {
    cutShort_ = true;
  }
  static_cast<void>(cat_.Close());  // only read: what went wrong reading is logged above
  return true;
}

bool TTwCatReader::Callback(int kind, const uint8_t* bytes, size_t length) {
  switch (kind) {
    case ckFixedPart:
      return TakeFixedPart(bytes, length);
    case ckFileEntry:
    case ckDirEntry: {
      TCatEntry entry;
      if (!DecodeCatEntry(bytes, length, entry)) return false;
      if (entry.Kind == ckDirEntry) {
        TakeDirectory(entry);
      } else {
        TakeFile(entry);
      }
      return true;
    }
    default:
      // Blocks after an entry carry nothing the scan uses.
      return false;
  }
}

bool TTwCatReader::TakeFixedPart(const uint8_t* bytes, size_t length) {
  if (length < kCatFixedPartSize) return false;
  const uint32_t attributes = GetU32(bytes);
  const TSlot owner = StateOf(GetI32(bytes + 4));
  // Folders are defined before what lies in them, so no chain of folders can lead back to
  // itself: an entry below a folder not yet defined is damage.
  if (owner == TSlot::Unknown) {
    ++badEntries_;
    return false;
  }
  // A directory is read whatever becomes of it: its id tells what the entries below it are.
  if ((attributes & kCatDirectoryAttribute) != 0) return true;
  if (owner != TSlot::Taken) {
    CountSkipped(owner);
    return false;
  }
  return attributes_.Passes(attributes);
}

void TTwCatReader::TakeDirectory(const TCatEntry& entry) {
  const TSlot owner = StateOf(entry.DirId);
  if (owner == TSlot::Unknown) {
    ++badEntries_;
    return;
  }
  // The folders of the base path stand for the catalogue itself.
  if (entry.Id > 0 && static_cast<uint64_t>(entry.Id) <= baseId_) return;
  if (entry.Id <= 0 || static_cast<uint64_t>(entry.Id) >= slotCount_) {
    ++badEntries_;
    return;
  }
  const size_t index = static_cast<size_t>(entry.Id) - baseId_ - 1;
  if (index >= folders_.size()) folders_.resize(index + 1);
  TFolderSlot& slot = folders_[index];
  if (slot.State != TSlot::Unknown) {
    ++badEntries_;  // defined twice: the first one stands
    return;
  }
  if (owner != TSlot::Taken) {
    slot.State = owner;
    CountSkipped(owner);
    return;
  }
  if (dirAttributes_ && !attributes_.Passes(entry.Attributes)) {
    slot.State = TSlot::Filtered;
    return;
  }
  std::string part = cat_.NameToUtf8(entry.Name);
  part.push_back('/');
  const TFolderName& parent = Folder(entry.DirId);
  if (parent.size() + part.size() > kMaxCataloguePath) {
    slot.State = TSlot::TooLong;
    CountSkipped(TSlot::TooLong);
    return;
  }
  slot.State = TSlot::Taken;
  slot.Name = TFolderName(parent, part);
}

void TTwCatReader::TakeFile(const TCatEntry& entry) {
  if (StateOf(entry.DirId) != TSlot::Taken) return;
  const TFolderName& folder = Folder(entry.DirId);
  if (!sizes_->Passes(entry.Size)) return;
  std::string name = cat_.NameToUtf8(entry.Name);
  if (!names_->Passes(name)) return;
  if (folder.size() + name.size() > kMaxCataloguePath) {
    CountSkipped(TSlot::TooLong);
    return;
  }

  TFileInfosPtr record = NewFileInfos();
  record->Name = std::move(name);
  record->Path = folder;
  record->Size = entry.Size;
  record->Date = FileTimeToLocalFileTime(entry.Time);
  record->Attributes = entry.Attributes;
  record->Crc = entry.Crc;
  record->MiddleSample = entry.MiddleSample;
  record->Flags = static_cast<uint8_t>((entry.Flags & kCatalogueFlagBits) | fiVirtual);
  if (library_) record->Flags |= fiLibrary;
  sink_.AddFile(std::move(record));
  ++filesFound_;
}

TTwCatReader::TSlot TTwCatReader::StateOf(int64_t id) const {
  if (id < 0 || static_cast<uint64_t>(id) >= slotCount_) return TSlot::Unknown;
  if (static_cast<uint64_t>(id) <= baseId_) return TSlot::Taken;
  const uint64_t index = static_cast<uint64_t>(id) - baseId_ - 1;
  return index < folders_.size() ? folders_[index].State : TSlot::Unknown;
}

const TFolderName& TTwCatReader::Folder(int64_t id) const {
  if (static_cast<uint64_t>(id) <= baseId_) return rootPath_;
  return folders_[static_cast<size_t>(id) - baseId_ - 1].Name;
}

void TTwCatReader::CountSkipped(TSlot state) {
  if (state == TSlot::TooLong) ++longPathEntries_;
}

void TTwCatReader::LogReadError(uint32_t code) const {
  LogMsgFmt(logIOErrorOnBrowse, {code, catalogPath_}, code);
}

}  // namespace tw
