#include "engine/tw_zip_reader.h"

#include <utility>

#include "catalogue/zip_reader.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"

namespace tw {

TTwZipReader::TTwZipReader(TBrowseSink& sink, std::string archivePath, std::string displayPrefix)
    : sink_(sink), archivePath_(std::move(archivePath)), rootPath_(std::move(displayPrefix) + ">/") {}

bool TTwZipReader::Read() {
  sink_.PostSourceStatus(archivePath_);
  // Entries of an archive are listed without their folders, whatever the walk around it
  // does with folders.
  attributes_ = sink_.AttribFilter();
  attributes_.ExcludeMask |= faDirectory;
  sizes_ = &sink_.SizeFilter();
  names_ = &sink_.NameFilter();
  library_ = sink_.CurrentListIsLibrary();
  TZipReader zip;
  if (!zip.Open(archivePath_)) {
    if (zip.LastError() != 0) {
      LogReadError(zip.LastError());
    } else {
      damaged_ = true;
    }
    return false;
  }
  TZipEntry entry;
  while (zip.ReadEntry(entry)) TakeEntry(entry);
  if (zip.LastError() != 0) {
    LogReadError(zip.LastError());
  } else if (zip.Damaged()) {
    damaged_ = true;
  }
  return true;
}

void TTwZipReader::TakeEntry(const TZipEntry& entry) {
  if (!attributes_.Passes(entry.ExternalAttributes)) return;
  // Archivers that keep Unix modes leave the directory bit out: the trailing "/" tells.
  if (entry.IsDirectory()) return;
  // ZIP64 entries carry their true size; the 32-bit field only says 0xFFFFFFFF.
  if (!sizes_->Passes(entry.UncompressedSize)) return;
  const std::string_view name = entry.FileName();
  if (name.empty() || !names_->Passes(name)) return;

  TFileInfosPtr record = NewFileInfos();
  record->Name.assign(name);
  const std::string_view inner = entry.InnerFolder();
  if (lastFolder_.size() != rootPath_.size() + inner.size() || lastFolder_.view().substr(rootPath_.size()) != inner) {
    lastFolder_ = TFolderName(rootPath_ + std::string(inner));
  }
  record->Path = lastFolder_;
  record->Size = entry.UncompressedSize;
  uint64_t date = 0;
  // A date MS-DOS cannot hold (such as 0) reads as no date at all rather than failing the entry.
  if (!entry.LocalFileTime(date)) date = 0;
  record->Date = date;
  record->Attributes = entry.ExternalAttributes;
  record->Crc = entry.Crc;
  record->Flags = fiCrcKnown | fiVirtual | fiInZip;
  if (library_) record->Flags |= fiLibrary;
  sink_.AddFile(std::move(record));
  ++filesFound_;
}

void TTwZipReader::LogReadError(uint32_t code) const {
  LogMsgFmt(logIOErrorOnBrowse, {code, archivePath_}, code);
}

}  // namespace tw
