#include "results/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/criteria.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/locale_info.h"
#include "platform/user_interface.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// The dialogs' own filters; their captions are in the catalogue.
constexpr const char* kImportFilter = "二进制文件 (.twr), 重导入表格|*.twr";
constexpr const char* kExportFilterText = "文本文件 (.txt)|*.txt";
constexpr const char* kExportFilterBinary = "二进制文件 (.twr), 重导入表格|*.twr";

constexpr size_t kMaxDateTextChars = 29;
constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kWriteBlock = 1 << 16;

// ------------------------------------------------------------------ little-endian fields

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU16(std::string& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

uint64_t GetLE(const unsigned char* p, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(GetLE(p, 2)); }
uint32_t GetU32(const unsigned char* p) { return static_cast<uint32_t>(GetLE(p, 4)); }
int32_t GetI32(const unsigned char* p) { return static_cast<int32_t>(GetU32(p)); }
uint64_t GetU64(const unsigned char* p) { return GetLE(p, 8); }

// ------------------------------------------------------------------ reading

// Sequential reads over an open file in large blocks; never hands out more than the file
// holds.
class TBlockReader {
 public:
  explicit TBlockReader(const TFileHandle& file) : file_(file) {}

  // Appends exactly count bytes to out; false (error set when the system failed) when the
  // file ends first.
  bool Read(size_t count, std::string& out) {
    while (count > 0) {
      if (pos_ == buffer_.size() && !Refill()) return false;
      const size_t take = std::min(count, buffer_.size() - pos_);
      out.append(buffer_, pos_, take);
      pos_ += take;
      count -= take;
    }
    return true;
  }
  uint32_t Error() const { return error_; }

 private:
  bool Refill() {
    if (ended_) return false;
    buffer_.resize(kReadBlock);
    size_t got = 0;
    error_ = ReadAt(file_, buffer_.data(), buffer_.size(), offset_, got);
    buffer_.resize(error_ == 0 ? got : 0);
    offset_ += buffer_.size();
    pos_ = 0;
    if (buffer_.size() < kReadBlock) ended_ = true;
    return !buffer_.empty();
  }

  const TFileHandle& file_;
  std::string buffer_;
  size_t pos_ = 0;
  uint64_t offset_ = 0;
  bool ended_ = false;
  uint32_t error_ = 0;
};

struct THeader {
  uint16_t Version = 0;
  uint16_t Flags = 0;
  int32_t Count = 0;
  int32_t Sets = 0;
  int32_t Focused = 0;
  uint8_t GroupKey = 0;
};

TResultFileStatus ParseHeader(const std::string& bytes, THeader& header) {
  if (bytes.empty()) return rfEmpty;
  if (bytes.size() < kResultHeaderSize || bytes.compare(0, 6, kResultFileMagic) != 0) return rfInvalidHeader;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  header.Version = GetU16(p + 6);
  header.Flags = GetU16(p + 8);
  header.Count = GetI32(p + 10);
  header.Sets = GetI32(p + 14);
  header.Focused = GetI32(p + 18);
  header.GroupKey = p[22];
  if (header.Version > kResultFileVersion) return rfNotSupported;
  if (header.Count <= 0 || header.Sets <= 0 || header.Count < header.Sets) return rfFormatError;
  return rfLoaded;
}

// One record's fixed part and texts; false when the file breaks off inside it or a length
// is negative.
bool ReadRecord(TBlockReader& reader, const THeader& header, TResultEntryFields& fields, std::string& path) {
  const size_t fixedSize = header.Version == 0 ? kResultRecordSizeV0 : kResultRecordSizeV1;
  std::string fixed;
  if (!reader.Read(fixedSize, fixed)) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(fixed.data());
  fields.SetIndex = GetI32(p);
  const int32_t pathLength = GetI32(p + 4);
  const int32_t nameLength = GetI32(p + 8);
  fields.Size = GetU64(p + 12);
  fields.Date = GetU64(p + 20);
  if (header.Version == 0) {
    fields.Attributes = 0;
    fields.Crc = GetU32(p + 28);
    fields.MiddleSample = 0;
    fields.Flags = p[32];
    if ((header.Flags & rhCrcValues) != 0) fields.Flags |= reCrcKnown;
  } else {
    fields.Attributes = GetU32(p + 28);
    fields.Crc = GetU32(p + 32);
    fields.MiddleSample = GetU32(p + 36);
    fields.Flags = p[40];
  }
  if (pathLength < 0 || nameLength < 0) return false;
  // Read through the block reader, which stops at the end of the file, so a huge length in
  // a damaged record cannot make us allocate more than the file holds.
  std::string rawPath, rawName;
  if (!reader.Read(static_cast<size_t>(pathLength), rawPath)) return false;
  if (!reader.Read(static_cast<size_t>(nameLength), rawName)) return false;
  path = TextFromOutside(rawPath);
  fields.Name = TextFromOutside(rawName);
  return true;
}

// After the view has taken the new rows: their selection, the focus and the scroll position.
void ShowLoaded(TResultList& list, const THeader& header) {
  const int count = list.Count();
  TResultView* view = list.View();
  if (view != nullptr) {
    for (int row = 0; row < count; ++row) {
      if (list.Item(row)->Has(reSelected)) view->SetRowSelected(row, true);
    }
  }
  // The focused row comes from outside: only a row of the list can take the focus.
  if (header.Focused < 0 || header.Focused >= count) return;
  list.SetFocusedRow(header.Focused);
  if (view == nullptr) return;
  const int half = std::max(view->RowsPerPage(), 0) / 2;
  const int64_t target = std::min<int64_t>(count - 1, static_cast<int64_t>(header.Focused) + half);
  view->MakeRowVisible(static_cast<int>(target));
}

// ------------------------------------------------------------------ writing

// The file of an export, written to a temporary file that takes the name only when complete
// (an export that fails leaves an older file of that name as it was). Bytes are gathered and
// written in blocks; the entry whose bytes were first in a block that failed is the one
// reported.
class TExportFile {
 public:
  // Win error, 0 on success.
  uint32_t Create(const std::string& path) { return writer_.Create(path); }
  // Adds the bytes of entry index; false with error() set when a block could not be written.
  bool Add(std::string_view bytes, int index) {
    if (pending_.empty()) firstIndex_ = index;
    pending_.append(bytes);
    return pending_.size() < kWriteBlock || Flush();
  }
  bool Flush() {
    if (pending_.empty()) return true;
    const uint32_t error = writer_.Write(pending_);
    if (error != 0) {
      error_ = error;
      return false;
    }
    pending_.clear();
    return true;
  }
  // The last block, the sync and the renaming into place; a failure of any is a failed write.
  bool Finish() {
    if (!Flush()) return false;
    const uint32_t error = writer_.Commit();
    if (error != 0) error_ = error;
    return error == 0;
  }
  uint32_t Error() const { return error_; }
  int FailedIndex() const { return firstIndex_; }

 private:
  TAtomicFileWriter writer_;
  std::string pending_;
  int firstIndex_ = -1;
  uint32_t error_ = 0;
};

// A name for a message: bytes that are not UTF-8 are shown as \xHH.
std::string ShownName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length <= text.size() && IsValidUtf8(text.substr(i, length))) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
    out += escaped;
    ++i;
  }
  return out;
}

// A result file stores names as bytes that an import takes for UTF-8, or else for the
// legacy code page: a name that is not UTF-8 would come back as another name, naming
// another file. The first such entry the filter accepts, or nullptr.
const TResultEntry* FirstNameNotUtf8(const TResultList& list, const std::function<bool(const TResultEntry&)>& accept) {
  const std::string* lastGoodPath = nullptr;  // entries of one folder share its text
  for (const TResultEntry* entry : list.Items()) {
    if (!accept(*entry)) continue;
    if (&entry->Path.str() != lastGoodPath) {
      if (!IsValidUtf8(entry->Path.view())) return entry;
      lastGoodPath = &entry->Path.str();
    }
    if (!IsValidUtf8(entry->Name)) return entry;
  }
  return nullptr;
}

class TBusyCursor {
 public:
  explicit TBusyCursor(TUserInterface& ui) : ui_(ui) { ui_.SetBusyCursor(true); }
  ~TBusyCursor() { ui_.SetBusyCursor(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TUserInterface& ui_;
};

// Holds the list's lock while a scan adds sets to it.
class TReadGuard {
 public:
  TReadGuard(TResultList& list, bool scanRunning) : list_(list), locked_(scanRunning) {
    if (locked_) list_.Lock();
  }
  ~TReadGuard() {
    if (locked_) list_.Unlock();
  }
  TReadGuard(const TReadGuard&) = delete;
  TReadGuard& operator=(const TReadGuard&) = delete;

 private:
  TResultList& list_;
  bool locked_;
};

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The extension of the last path component, dot included; empty when there is none.
std::string ExtensionOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A device or pipe named as it is (/dev/null, /dev/stdout) gets nothing added: the name with
// the extension would be a new file beside it, in /dev of all places. A folder's name still
// gets it, as the export then goes beside the folder.
bool IsDeviceOrPipe(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string WithExtensionUnlessTaken(const std::string& fileName, const char* extension) {
  if (IsDeviceOrPipe(fileName)) return fileName;
  const std::string longer = fileName + extension;
  return FileExists(longer) ? fileName : longer;
}

std::optional<std::string> ChooseExportFile(TResultFileHost& host, const std::optional<std::string>& fileName,
                                            bool textOnly, int& format) {
  if (fileName) return fileName;
  TFileDialogOptions options;
  options.title = Str(strExportResultsCpt);
  options.filters.push_back(kExportFilterText);
  if (!textOnly) options.filters.push_back(kExportFilterBinary);
  std::optional<std::string> chosen = host.UI().SaveFileDialog(options);
  if (!chosen) return std::nullopt;
  // The dialog reports no choice of filter; the text filter is the first and the default.
  if (textOnly) format = efText;
  return chosen;
}

// Writes the entries the filter accepts, in display order; what went wrong, or nothing when
// all were written.
TNotice WriteEntries(TResultFileHost& host, const std::string& fileName, int format,
                     const std::function<bool(const TResultEntry&)>& accept) {
  TResultList& list = host.ResultList();
  TBusyCursor cursor(host.UI());
  TReadGuard guard(list, host.ScanRunning());
  const bool crcValues = (host.ScanCriteria() & scContentCrc) != 0;
  if (format == efBinary) {
    if (const TResultEntry* bad = FirstNameNotUtf8(list, accept)) {
      return TNotice(msgResultNameNotUtf8, {fileName, ShownName(bad->FullName())});
    }
  }

  TExportFile file;
  const uint32_t createError = file.Create(fileName);
  if (createError != 0) return WriteFailureNotice(msgCreateFileFailed, fileName, createError);
  if (format == efBinary) {
    // Added to the buffer only; the flush right after says whether it reached the file.
    static_cast<void>(file.Add(ResultFileHeader(list, crcValues), -1));
    if (!file.Flush()) return TNotice(msgCreateFileFailed, {fileName, static_cast<int64_t>(file.Error())});
  }
  const int count = list.Count();
  for (int row = 0; row < count; ++row) {
    const TResultEntry& entry = *list.Item(row);
    if (!accept(entry)) continue;
    const std::string bytes = format == efBinary ? ResultFileRecord(entry) : ResultTextLine(entry, crcValues) + "\r\n";
    if (!file.Add(bytes, row)) break;
  }
  if (file.Error() == 0 && file.Finish()) return TNotice();
  const int failed = std::max(file.FailedIndex(), 0);
  const std::string what = failed < count ? list.Item(failed)->FullName() : fileName;
  return TNotice(msgExportFailed, {what, static_cast<int64_t>(file.Error())});
}

// True when every entry the filter accepts was written; otherwise the person hears why.
bool WriteEntriesAndTell(TResultFileHost& host, const std::string& fileName, int format,
                         const std::function<bool(const TResultEntry&)>& accept) {
  const TNotice failure = WriteEntries(host, fileName, format, accept);
  if (failure.Empty()) return true;
  host.Reporter().Show(failure);
  return false;
}

int FocusedRowForFile(const TResultList& list) {
  const int focused = list.FocusedRow();
  if (focused >= 0 && focused < list.Count()) return focused;
  for (int row = 0; row < list.Count(); ++row) {
    if (list.Item(row)->Has(reSelected)) return row;
  }
  return 0;
}

int TextKeyOfFailure(int code) {
  switch (code) {
    case rfEmpty: return strImportFailedEmpty;
    case rfInvalidHeader: return strImportFailedInvalidHeader;
    case rfNotSupported: return strImportFailedNotSupported;
    default: return strImportFailedOtherError;
  }
}

bool AnySelected(const TResultList& list) {
  for (int row = 0; row < list.Count(); ++row) {
    if (list.Item(row)->Has(reSelected)) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ file layout

std::string ResultFileHeader(const TResultList& list, bool crcValues) {
  std::string out(kResultFileMagic, 6);
  PutU16(out, kResultFileVersion);
  PutU16(out, crcValues ? static_cast<uint16_t>(rhCrcValues) : uint16_t{0});
  PutI32(out, list.Count());
  PutI32(out, list.SetCount());
  PutI32(out, FocusedRowForFile(list));
  PutU8(out, list.GroupKey());
  return out;
}

std::string ResultFileRecord(const TResultEntry& entry) {
  const std::string_view path = entry.Path.view();
  std::string out;
  out.reserve(kResultRecordSizeV1 + path.size() + entry.Name.size());
  PutI32(out, entry.SetIndex);
  PutI32(out, static_cast<int32_t>(path.size()));
  PutI32(out, static_cast<int32_t>(entry.Name.size()));
  PutU64(out, entry.Size);
  PutU64(out, entry.Date);
  PutU32(out, entry.Attributes);
  PutU32(out, entry.Crc);
  PutU32(out, entry.MiddleSample);
  PutU8(out, entry.Flags);
  out.append(path);
  out.append(entry.Name);
  return out;
}

namespace {

// Replaces the list's entries with the file's, told to the view as one reset; a file that
// ends early or holds a record the list refuses leaves the list empty.
bool LoadEntries(TResultList& list, TBlockReader& reader, const THeader& header, uint64_t fileSize) {
  TResultList::TResetScope reset(list);
  // Every record takes at least its fixed part, so a count the file cannot hold would only
  // end in a short read: refuse it before reserving room for it.
  const size_t recordSize = header.Version == 0 ? kResultRecordSizeV0 : kResultRecordSizeV1;
  const uint64_t room = (fileSize - kResultHeaderSize) / recordSize;
  if (static_cast<uint64_t>(header.Count) > room) {
    list.Clear();
    return false;
  }
  list.PrepareLoad(header.Count, header.Sets);
  for (int32_t i = 0; i < header.Count; ++i) {
    TResultEntryFields fields;
    std::string path;
    if (!ReadRecord(reader, header, fields, path)) break;
    fields.Path = path;
    if (list.AppendEntry(std::move(fields)) == nullptr) break;
  }
  if (list.Count() < header.Count) {
    list.Clear();
    return false;
  }
  return true;
}

}  // namespace

TResultFileStatus LoadFromFile(TResultList& list, const std::string& fileName, uint16_t& flags, uint32_t& error) {
  error = 0;
  TFileHandle file;
  error = OpenForRead(fileName, file);
  if (error != 0) return rfOpenFailed;
  uint64_t fileSize = 0;
  error = FileSize(file, fileSize);
  if (error != 0) return rfOpenFailed;

  TBlockReader reader(file);
  std::string headerBytes;
  reader.Read(kResultHeaderSize, headerBytes);
  if (reader.Error() != 0 && headerBytes.empty()) {
    error = reader.Error();
    return rfOpenFailed;
  }
  THeader header;
  const TResultFileStatus headerResult = ParseHeader(headerBytes, header);
  if (headerResult != rfLoaded) {
    if (headerResult >= rfInvalidHeader && headerBytes.size() >= kResultHeaderSize) flags = header.Flags;
    return headerResult;
  }
  flags = header.Flags;

  TResultView* view = list.View();
  if (view != nullptr) view->BeginUpdate();
  struct TEndUpdate {
    TResultView* View;
    ~TEndUpdate() {
      if (View != nullptr) View->EndUpdate();
    }
  } endUpdate{view};

  if (!LoadEntries(list, reader, header, fileSize)) return rfFormatError;
  // A key outside the table would leave the list grouped by nothing.
  list.SetGroupKey(header.GroupKey <= rkPathLength ? header.GroupKey : static_cast<uint8_t>(rkDupeSet));
  ShowLoaded(list, header);
  return rfLoaded;
}

// ------------------------------------------------------------------ text

std::string ResultDateText(uint64_t localFileTime) {
  std::string text = FormatShortDate(localFileTime) + " " + FormatLongTime(localFileTime);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  // Cut by characters, never inside a UTF-8 sequence.
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kMaxDateTextChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

std::string ResultTextLine(const TResultEntry& entry, bool crcValues) {
  std::string line;
  line.push_back(entry.Has(reDark) ? '1' : '0');
  line.push_back(entry.Has(reChecked) ? '1' : '0');
  line += '\t';
  line += entry.Name;
  line += '\t';
  line += entry.Path.view();
  line += '\t';
  line += std::to_string(entry.Size);
  line += '\t';
  line += ResultDateText(entry.Date);
  if (crcValues) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\t%08X", entry.Crc);
    line += hex;
  }
  return line;
}

std::string ExportFileName(const std::string& fileName, int& format) {
  const std::string extension = ExtensionOf(fileName);
  if (format == efByName) {
    if (LowerAscii(extension) == ".txt") {
      format = efText;
      return fileName;
    }
    format = efBinary;
    return extension.empty() ? WithExtensionUnlessTaken(fileName, ".twr") : fileName;
  }
  if (format == efText && extension.empty()) return WithExtensionUnlessTaken(fileName, ".txt");
  return fileName;
}

// ------------------------------------------------------------------ main-window operations

bool ImportResults(TResultFileHost& host, const std::optional<std::string>& fileName) {
  TResultList& list = host.ResultList();
  if (list.Count() > 0 && host.Reporter().Ask(TNotice(askLoseCurrentList), idYes, TAskWay::Box) != idYes) {
    return false;
  }
  std::optional<std::string> name = fileName;
  if (!name) {
    TFileDialogOptions options;
    options.title = Str(strImportResultsCpt);
    options.filters.push_back(kImportFilter);
    name = host.UI().OpenFileDialog(options);
    if (!name) return false;
  }
  uint16_t flags = 0;
  uint32_t error = 0;
  TResultFileStatus code;
  {
    TBusyCursor cursor(host.UI());
    code = LoadFromFile(list, *name, flags, error);
  }
  if (code == rfOpenFailed) {
    const std::string reason = Format(Str(strImportFailedIO), {static_cast<int64_t>(error)});
    host.Reporter().Show(TNotice(msgImportResultsFailed, {*name, reason}));
    return false;
  }
  if (code != rfLoaded) {
    host.Reporter().Show(TNotice(msgImportResultsFailed, {*name, Str(TextKeyOfFailure(code))}));
    return false;
  }
  list.RecountChecked();
  const uint8_t criteria = host.ScanCriteria();
  host.SetScanCriteria((flags & rhCrcValues) != 0 ? static_cast<uint8_t>(criteria | scContentCrc)
                                                  : static_cast<uint8_t>(criteria & ~scContentCrc));
  host.ResultsLoaded(list.GroupKey());
  return true;
}

bool ExportResults(TResultFileHost& host, const std::optional<std::string>& fileName, int format) {
  if (host.ResultList().Count() == 0) return true;
  std::optional<std::string> chosen = ChooseExportFile(host, fileName, false, format);
  if (!chosen) return false;
  const std::string target = ExportFileName(*chosen, format);
  return WriteEntriesAndTell(host, target, format, [](const TResultEntry&) { return true; });
}

bool ExportSelectedResults(TResultFileHost& host, const std::optional<std::string>& fileName) {
  if (!AnySelected(host.ResultList())) return true;
  int format = efText;
  std::optional<std::string> chosen = ChooseExportFile(host, fileName, true, format);
  if (!chosen) return false;
  const std::string target = ExportFileName(*chosen, format);
  return WriteEntriesAndTell(host, target, efText, [](const TResultEntry& e) { return e.Has(reSelected); });
}

void CopySelectedResults(TResultFileHost& host) {
  TResultList& list = host.ResultList();
  TBusyCursor cursor(host.UI());
  std::string text;
  {
    TReadGuard guard(list, host.ScanRunning());
    const bool crcValues = (host.ScanCriteria() & scContentCrc) != 0;
    for (int row = 0; row < list.Count(); ++row) {
      const TResultEntry& entry = *list.Item(row);
      if (entry.Has(reSelected)) text += ResultTextLine(entry, crcValues) + "\r\n";
    }
  }
  if (!text.empty()) host.UI().SetClipboardText(text);
}

}  // namespace tw
