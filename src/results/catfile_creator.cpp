/*
 * Writes the result list into a new catalogue file and works out the CRC32 and middle sample of
 * files on disk. CreateCatfile opens the catalogue, walks the chosen entries and hands each to
 * WriteFileEntry, which asks TCatfileWriter for the id of the entry's folder. The first time a
 * folder is named, the writer writes its entry and those of its ancestors, and keeps each id in
 * the Tag of the folder's tree node. After the walk, the deepest common folder decides the
 * header's base id, and the catalogue is closed, or discarded on any failure. CalcCrcOfSelected
 * fills the checksums of list entries in place through ComputeChecksums.
 */
#include "results/catfile_creator.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/content_comparer.h"
#include "engine/crc32.h"
#include "engine/criteria.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/dir_lister.h"
#include "platform/file_io.h"
#include "platform/file_time.h"
#include "platform/win_error.h"
#include "results/result_list.h"

namespace tw {

namespace {

// The top bit of a TDirEntry Tag marks a folder that directly holds written files; the lower 31
// bits hold its catalogue id, where 0 means no entry has been written yet.
constexpr uint32_t kHoldsFiles = 0x80000000u;
constexpr uint32_t kIdBits = 0x7FFFFFFFu;
constexpr size_t kReadBlock = 256u << 10;
// Read 256 KiB at a time; processMessages runs once 1 MiB has been read since its last run, which
// is every fourth full block.
constexpr uint64_t kMessagesEvery = 1u << 20;
constexpr uint32_t kUtf8CodePage = 65001;

// Keeps the host's busy state paired: EndCatfileWork runs when the guard leaves scope, also on an
// early exit or an exception.
class TWorkGuard {
 public:
  TWorkGuard(TCatfileHost& host, int32_t count) : host_(host) { host_.BeginCatfileWork(count); }
  ~TWorkGuard() { host_.EndCatfileWork(); }
  TWorkGuard(const TWorkGuard&) = delete;
  TWorkGuard& operator=(const TWorkGuard&) = delete;

 private:
  TCatfileHost& host_;
};

// Any selection value other than the two named lets every entry through.
bool Selected(const TResultEntry& entry, uint8_t selection) {
  switch (selection) {
    case ceSelectedEntries: return entry.Has(reSelected);
    case ceCheckedEntries: return entry.Has(reChecked);
    default: return true;
  }
}

// The progress total, following the same selection rules as Selected.
int32_t EntriesToWrite(const TResultList& list, uint8_t selection) {
  if (selection == ceCheckedEntries) return list.CheckedCount();
  if (selection != ceSelectedEntries) return list.Count();
  return static_cast<int32_t>(std::count_if(list.Items().begin(), list.Items().end(),
                                            [](const TResultEntry* e) { return e->Has(reSelected); }));
}

// A failure without a code of its own was still a failure to write.
TNotice WriteFailure(const TCatFileOptions& options, uint32_t error) {
  return WriteFailureNotice(msgCreateFileFailed, options.FileName, error != 0 ? error : ERROR_WRITE_FAULT);
}

// Fills the checksum fields of a file entry; false when the file's data cannot be had
// and the entry must be left out.
bool TakeChecksums(const TResultEntry& entry, uint8_t scanCriteria, TCatEntry& out,
                   const std::function<void()>& processMessages) {
  // A CRC of a partial content comparison covers only part of the file.
  if ((scanCriteria & scContentPartial) == 0 && entry.Has(reCrcKnown)) {
    out.Crc = entry.Crc;
    out.MiddleSample = entry.MiddleSample;
    out.Flags = static_cast<uint8_t>(fiCrcKnown | (entry.Has(reSampleKnown) ? fiSampleKnown : 0));
    return true;
  }
  // A virtual entry whose CRC is not known has no file to read, so it is written without any
  // checksum flags.
  if (entry.Has(reVirtual)) return true;
  TChecksums sums;
  if (!ComputeChecksums(entry.FullName(), sums, processMessages)) return false;
  out.Crc = sums.Crc;
  out.MiddleSample = sums.MiddleSample;
  out.Flags = fiCrcKnown | fiSampleKnown;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- checksums

bool ComputeChecksums(const std::string& fileName, TChecksums& out, const std::function<void()>& processMessages) {
  TFileHandle file;
  uint32_t error = OpenForRead(fileName, file);
  if (error != ERROR_SUCCESS) {
    LogMsgFmt(logIOErrorOnOpen, {error, fileName}, error);
    return false;
  }
  uint64_t size = 0;
  error = FileSize(file, size);
  if (error != ERROR_SUCCESS) {
    LogMsgFmt(logIOErrorOnRead, {error, fileName}, error);
    return false;
  }
  // out is reset only after the file is open and measured; an empty file gives Crc 0 and
  // MiddleSample 0 without any read.
  out = TChecksums();
  if (size == 0) return true;

  const TSamplePlace place = MiddleSamplePlace(TContentRange{0, size});
  std::array<uint8_t, 4> sample{};
  const auto buffer = std::make_unique<uint8_t[]>(kReadBlock);
  uint32_t crc = kCrc32Preset;
  uint64_t sinceMessages = 0;
  for (uint64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadBlock, size - offset));
    size_t got = 0;
    error = ReadAt(file, buffer.get(), want, offset, got);
    // A file that shrank since it was measured cannot give the checksums of its size.
    if (error == ERROR_SUCCESS && got < want) error = kErrorHandleEof;
    if (error != ERROR_SUCCESS) {
      LogMsgFmt(logIOErrorOnRead, {error, fileName}, error);
      return false;
    }
    crc = Crc32Update(crc, buffer.get(), got);
    // Copies the part of the sample window that lies in this block. With place.Offset 262142 and
    // Count 4, the first block (0 to 262144) fills sample[0] and sample[1], and the next block
    // fills sample[2] and sample[3].
    const uint64_t from = std::max(offset, place.Offset);
    const uint64_t to = std::min(offset + got, place.Offset + place.Count);
    for (uint64_t at = from; at < to; ++at) sample[at - place.Offset] = buffer[at - offset];
    offset += got;
    sinceMessages += got;
    if (sinceMessages >= kMessagesEvery && processMessages) {
      sinceMessages = 0;
      processMessages();
    }
  }
  out.Crc = ~crc;
  out.MiddleSample = SampleFromBytes(sample.data(), place.Count);
  return true;
}

int CalcCrcOfSelected(TResultList& list, bool lockList, const std::function<void()>& processMessages,
                      const std::function<void(bool)>& waitCursor) {
  if (waitCursor) waitCursor(true);
  if (lockList) list.Lock();
  int done = 0;
  // Entries that are not selected, are virtual or already hold a CRC are skipped. A file that
  // cannot be read is skipped too, its error already logged by ComputeChecksums, and is not
  // counted in the result.
  for (int row = 0; row < list.Count(); ++row) {
    TResultEntry* entry = list.Item(row);
    if (!entry->Has(reSelected) || entry->Has(reVirtual) || entry->Has(reCrcKnown)) continue;
    TChecksums sums;
    if (!ComputeChecksums(entry->FullName(), sums, processMessages)) continue;
    entry->Crc = sums.Crc;
    entry->MiddleSample = sums.MiddleSample;
    entry->Flags |= reCrcKnown | reSampleKnown;
    list.NoteRowsChanged(row, row);
    ++done;
  }
  if (lockList) list.Unlock();
  if (waitCursor) waitCursor(false);
  return done;
}

// ---------------------------------------------------------------- directory ids

uint32_t TCatfileWriter::IdOf(const TDirEntry* entry) { return entry == nullptr ? 0 : entry->Tag & kIdBits; }

uint32_t TCatfileWriter::DirectoryId(const std::string& path, bool holdsFiles) {
  // The root and the empty path have no entry of their own; a file directly in the root only sets
  // rootHoldsFiles_, which DeepestCommonDirectory reads.
  if (path.empty() || path == "/") {
    if (holdsFiles) rootHoldsFiles_ = true;
    return 0;
  }
  TDirEntry* node = tree_.FindOrAdd(path);
  // A zero id means no entry yet. Writing it first writes any missing ancestors, so a parent
  // always gets a smaller id than its child.
  if ((node->Tag & kIdBits) == 0) {
    const uint32_t id = WriteDirectory(node->Path);
    node->Tag |= id;
  }
  if (holdsFiles) node->Tag |= kHoldsFiles;
  return node->Tag & kIdBits;
}

uint32_t TCatfileWriter::WriteDirectory(const std::string& path) {
  // path ends in "/"; the parent is what lies before the last component.
  const size_t slash = path.size() >= 2 ? path.rfind('/', path.size() - 2) : std::string::npos;
  std::string parent;
  std::string name;
  if (slash == std::string::npos) {
    name = path.substr(0, path.size() - 1);
  } else {
    parent = path.substr(0, slash + 1);
    name = path.substr(slash + 1, path.size() - slash - 2);
  }
  TCatEntry entry;
  entry.Kind = ckDirEntry;
  entry.Attributes = kCatDirectoryAttribute;
  // The parent's id is taken before this entry's id, so ancestors come first both in the file and
  // in numbering.
  entry.DirId = static_cast<int32_t>(DirectoryId(parent, false));
  entry.Id = static_cast<int32_t>(nextId_++);
  entry.Name = std::move(name);
  if ((dataFlags_ & cdfDirAttributes) != 0) {
    TSearchRec rec;
    // Only a path that is still a folder lends its attributes and time; otherwise the entry keeps
    // the plain folder attribute.
    if (GetFileInfo(path.substr(0, path.size() - 1), rec) == ERROR_SUCCESS && (rec.Attr & kCatDirectoryAttribute) != 0) {
      entry.Attributes = rec.Attr;
      entry.Time = rec.Time;
    }
  }
  std::string bytes;
  // A failed write is only noted here; callers read WriteFailed after DirectoryId, and the id is
  // returned either way.
  if (!EncodeCatEntry(entry, bytes) || !catalogue_.AppendEntry(bytes)) writeFailed_ = true;
  return static_cast<uint32_t>(entry.Id);
}

const TDirEntry* TCatfileWriter::DeepestCommonDirectory() const {
  // A file directly in "/" shares no directory with files elsewhere.
  if (rootHoldsFiles_) return nullptr;
  // Needs a single top-level node. The walk then goes down while the folder holds no files itself
  // and has exactly one child; every written folder's ancestors are in the tree too, so one child
  // means a single subfolder path.
  const TDirEntry* node = tree_.First();
  if (node == nullptr || node->Next != nullptr) return nullptr;
  while ((node->Tag & kHoldsFiles) == 0 && node->FirstChild != nullptr && node->FirstChild->Next == nullptr) {
    node = node->FirstChild;
  }
  return node;
}

// ---------------------------------------------------------------- creation

namespace {

// False when the catalogue could not take the entry.
bool WriteFileEntry(TCatfileWriter& writer, TTwCatfile& catalogue, const TResultEntry& entry, uint8_t scanCriteria,
                    uint8_t dataFlags, const std::function<void()>& processMessages) {
  TCatEntry out;
  out.Kind = ckFileEntry;
  // The folder is written before the file, so a file left out for missing checksums still leaves
  // its folder entry behind.
  out.DirId = static_cast<int32_t>(writer.DirectoryId(entry.Path.str(), true));
  if (writer.WriteFailed()) return false;
  // The folder bit is cleared so that a file entry never reads as a folder.
  out.Attributes = entry.Attributes & ~kCatDirectoryAttribute;
  out.Size = entry.Size;
  out.Time = LocalFileTimeToFileTime(entry.Date);
  out.Name = entry.Name;
  // A file whose checksums cannot be had is left out without failing the run.
  if ((dataFlags & cdfChecksums) != 0 && !TakeChecksums(entry, scanCriteria, out, processMessages)) return true;
  std::string bytes;
  return EncodeCatEntry(out, bytes) && catalogue.AppendEntry(bytes);
}

// The base id the catalogue gets; when the folder the person asked for cannot be the base
// (a written file lies outside it), why not.
struct TBaseChoice {
  uint32_t Id = 0;
  TNotice GaveWay;
};

TBaseChoice ChooseBaseId(const TCatfileWriter& writer, const TCatFileOptions& options, const std::string& basePath,
                         uint32_t baseId, bool aborted) {
  if (options.PathMode == cpmComplete) return {};
  const TDirEntry* common = writer.DeepestCommonDirectory();
  const uint32_t commonId = TCatfileWriter::IdOf(common);
  // After a cancel, or without a base folder, the deepest common folder becomes the base and no
  // notice is given.
  if (aborted || options.PathMode != cpmBelowBase) return {commonId, TNotice()};
  // Ids follow write order, and the base with its ancestors is written before any file, so an
  // ancestor of the base has a smaller id than the base.
  if (commonId >= baseId) return {baseId, TNotice()};
  // Otherwise the files reach above the base: the common folder takes its place (or, with none, id
  // 0 for complete paths), and the notice says which.
  if (common != nullptr) return {commonId, TNotice(msgCatfileBadBasePathRelative, {basePath, common->Path})};
  return {commonId, TNotice(msgCatfileBadBasePathComplete, {basePath})};
}

}  // namespace

bool CreateCatfile(TResultList& list, uint8_t scanCriteria, const TCatFileOptions& options, TCatfileHost& host) {
  TTwCatfile catalogue;
  if (!catalogue.OpenNew(options.FileName, true)) {
    host.Reporter().Show(WriteFailure(options, catalogue.LastError()));
    return false;
  }
  // Header fields are set before any entry is written; BaseId is filled in only after the walk,
  // once it is known.
  catalogue.Header().WriterMark = 1;
  catalogue.Header().Reserved = 0;
  // Only the directory-attribute and checksum bits of DataFlags reach the header.
  catalogue.Header().Flags = options.DataFlags & (cfDirAttributes | cfChecksums);
  bool failed = !catalogue.AddCodePageBlock(kUtf8CodePage);

  const std::function<void()> processMessages = [&host] { host.ProcessMessages(); };
  TCatfileWriter writer(catalogue, options.DataFlags);
  std::string basePath;
  uint32_t baseId = 0;
  bool aborted = false;
  {
    // The inner scope ends the host's busy state before the base notice or any failure notice is
    // shown.
    TWorkGuard work(host, EntriesToWrite(list, options.EntrySelection));
    if (!failed && options.PathMode == cpmBelowBase) {
      basePath = options.BasePath;
      if (basePath.empty() || basePath.back() != '/') basePath.push_back('/');
      // basePath now ends in "/"; an empty base becomes "/", which gives id 0 without writing an
      // entry. Written first, the base and its ancestors get the lowest ids.
      baseId = writer.DirectoryId(basePath, false);
      failed = writer.WriteFailed();
    }
    for (int i = 0; !failed && i < list.Count(); ++i) {
      // A cancel stops the walk but keeps the catalogue, which is closed below with the entries
      // written so far.
      if (host.Aborted()) {
        aborted = true;
        break;
      }
      const TResultEntry& entry = *list.Item(i);
      if (!Selected(entry, options.EntrySelection)) continue;
      failed = !WriteFileEntry(writer, catalogue, entry, scanCriteria, options.DataFlags, processMessages);
      // Progress advances for every selected entry, including those left out for lack of
      // checksums.
      host.AdvanceCatfileWork();
      host.ProcessMessages();
    }
  }
  // Taken before Close so that a failure during the walk reports the catalogue's own error;
  // WriteFailure turns 0 into a write fault.
  uint32_t error = catalogue.LastError();
  if (!failed) {
    const TBaseChoice base = ChooseBaseId(writer, options, basePath, baseId, aborted);
    host.Reporter().Show(base.GaveWay);
    catalogue.Header().BaseId = base.Id;
    error = catalogue.Close();
    failed = error != ERROR_SUCCESS;
  }
  if (!failed) return true;
  // A catalogue that silently lacked entries would mislead every later scan against it; an
  // older catalogue of that name stays as it was.
  catalogue.Discard();
  host.Reporter().Show(WriteFailure(options, error));
  return false;
}

}  // namespace tw
