#include "engine/tw_zip_reader.h"

#include <utility>

#include "catalogue/zip_reader.h"
#include "engine/thread_browse.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"

namespace tw {

namespace {

// Entries of an archive are listed without their folders: the directory bit joins the
// exclude mask for the time of one archive, whatever the walk around it had set.
class TExcludeDirectories {
 public:
  explicit TExcludeDirectories(TAttribFilter& filter) : filter_(filter), saved_(filter.ExcludeMask) {
    filter_.ExcludeMask |= faDirectory;
  }
  ~TExcludeDirectories() { filter_.ExcludeMask = saved_; }
  TExcludeDirectories(const TExcludeDirectories&) = delete;
  TExcludeDirectories& operator=(const TExcludeDirectories&) = delete;

 private:
  TAttribFilter& filter_;
  uint32_t saved_;
};

}  // namespace

TTwZipReader::TTwZipReader(TThreadBrowse& browse, std::string archivePath, std::string displayPrefix)
    : browse_(browse), archivePath_(std::move(archivePath)), rootPath_(std::move(displayPrefix) + ">/") {}

bool TTwZipReader::Read() {
  browse_.PostSourceStatus(archivePath_);
  TExcludeDirectories guard(browse_.AttribFilter());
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
  if (!browse_.AttribFilter().Passes(entry.ExternalAttributes)) return;
  // Archivers that keep Unix modes leave the directory bit out: the trailing "/" tells.
  if (entry.IsDirectory()) return;
  // ZIP64 entries carry their true size; the 32-bit field only says 0xFFFFFFFF.
  if (!browse_.SizeFilter().Passes(entry.UncompressedSize)) return;
  const std::string_view name = entry.FileName();
  if (name.empty() || !browse_.NameFilter().Passes(name)) return;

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
  if (browse_.CurrentListIsLibrary()) record->Flags |= fiLibrary;
  browse_.AddFile(std::move(record));
  ++filesFound_;
}

void TTwZipReader::LogReadError(uint32_t code) const {
  LogMsgFmt(logIOErrorOnBrowse, {code, archivePath_}, code);
}

}  // namespace tw
