#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/win_error.h"

namespace tw {

namespace {

// Parse honours this header only as the very first line, and Serialise always writes it first.
constexpr std::string_view kHeaderLine = "Windows Registry Editor Version 5.00";

// ASCII only: bytes outside A–Z, UTF-8 included, pass unchanged, so names and paths differing only
// in non-ASCII case stay distinct.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// "/home/u/.config/a/user.reg" gives "/home/u/.config/a"; a name without a slash gives ".", and
// "/x" gives "", which MakeFolders accepts as nothing to make.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// mkdir -p for the folders above a hive file; the user's folders stay private.
uint32_t MakeFolders(const std::string& folder) {
  // Parents are made first by recursion, stopping at a slash in position 0 so "/" itself is never
  // made; an existing non-folder on the way refuses the whole chain.
  if (folder.empty()) return ERROR_SUCCESS;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    const uint32_t error = MakeFolders(folder.substr(0, slash));
    if (error != ERROR_SUCCESS) return error;
  }
  // EEXIST is accepted because another process may create the same folder between the stat above
  // and this mkdir.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return WinErrorFromErrnoForPath(errno, folder);
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------- text format

void AppendQuoted(std::string& out, std::string_view text) {
  // Exactly four characters are escaped, the same four ParseQuoted decodes, so any text, including
  // other control bytes, survives a write and a read.
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
}

// Reads a quoted text at the start of line; pos moves behind its closing quote.
bool ParseQuoted(std::string_view line, size_t& pos, std::string& out) {
  // For `"a\"b"=` this gives out `a"b` and pos 6, at the "="; an unknown escape or a missing
  // closing quote fails the whole value.
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= line.size()) return false;
    switch (line[i]) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      default: return false;
    }
  }
  return false;
}

// At most eight digits, so the value always fits in 32 bits; the whole text must be consumed, so
// "1g" or a "0x" prefix fails.
bool ParseHexNumber(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 8) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

// Every byte is exactly two hex digits between commas: "0a,ff" gives two bytes, while "a,ff" or a
// trailing comma fails. Empty text is a valid empty block, which is how AppendValueLine writes
// one.
bool ParseHexBytes(std::string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  size_t pos = 0;
  while (true) {
    const size_t comma = text.find(',', pos);
    const std::string_view part = text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    uint32_t byte = 0;
    if (part.size() != 2 || !ParseHexNumber(part, byte)) return false;
    out.push_back(static_cast<char>(byte));
    if (comma == std::string_view::npos) return true;
    pos = comma + 1;
  }
}

// The name and "=" of a value line; pos moves behind the "=".
bool ParseValueName(std::string_view line, size_t& pos, std::string& name) {
  // "@" is the key's default value, stored under an empty name.
  pos = 0;
  if (!line.empty() && line[0] == '@') {
    name.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  return true;
}

// A string must end right at its closing quote, so text left after it makes the line unreadable
// rather than silently cut.
bool ParseValueData(std::string_view data, TRegValue& value) {
  if (!data.empty() && data[0] == '"') {
    size_t at = 0;
    value.Type = TRegDataType::rdString;
    return ParseQuoted(data, at, value.Data) && at == data.size();
  }
  if (data.starts_with("dword:")) {
    value.Type = TRegDataType::rdDword;
    // Always eight digits as written: fewer are a cut line, not a smaller number.
    return data.size() == 14 && ParseHexNumber(data.substr(6), value.Dword);
  }
  if (data.starts_with("hex:")) {
    value.Type = TRegDataType::rdBinary;
    return ParseHexBytes(data.substr(4), value.Data);
  }
  // Any other regedit type lands here and is kept by Parse as rdUnreadable text.
  return false;
}

// Continuation lines end in a backslash; the next line's leading blanks are indentation.
std::string_view NextLine(std::string_view text, size_t& pos) {
  // The trailing CR is dropped so CRLF files parse; when no newline remains, pos moves to the end
  // of the text.
  const size_t end = text.find('\n', pos);
  std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Only value lines, which begin with a quote, are joined. `"B"=hex:01,\` followed by `  02`
// becomes `"B"=hex:01,02`; a section or comment line ending in a backslash stays one line.
std::string JoinedLine(std::string_view text, size_t& pos) {
  std::string line(NextLine(text, pos));
  while (!line.empty() && line.back() == '\\' && line[0] == '"' && pos < text.size()) {
    line.pop_back();
    std::string_view next = NextLine(text, pos);
    while (!next.empty() && (next.front() == ' ' || next.front() == '\t')) next.remove_prefix(1);
    line.append(next);
  }
  return line;
}

void AppendValueLine(std::string& out, const TRegValue& value) {
  AppendQuoted(out, value.Name);
  out.push_back('=');
  // A dword is always written as eight lower-case digits (255 gives "dword:000000ff"), the only
  // form ParseValueData accepts. A byte block goes on a single line, and an rdUnreadable value is
  // written back as the raw text it was read with.
  static constexpr char kDigits[] = "0123456789abcdef";
  switch (value.Type) {
    case TRegDataType::rdString:
      AppendQuoted(out, value.Data);
      break;
    case TRegDataType::rdDword:
      out += "dword:";
      for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value.Dword >> shift) & 0xF]);
      break;
    case TRegDataType::rdUnreadable:
      out += value.Data;
      break;
    case TRegDataType::rdBinary:
      out += "hex:";
      for (size_t i = 0; i < value.Data.size(); ++i) {
        const auto byte = static_cast<uint8_t>(value.Data[i]);
        if (i > 0) out.push_back(',');
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
      }
      break;
  }
  out.push_back('\n');
}

}  // namespace

// A relative XDG_CONFIG_HOME is not used; only an absolute one replaces $HOME/.config.
THiveFiles DefaultHiveFiles() {
  THiveFiles files;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  files.CurrentUser = base + "/twinsift-pro/user.reg";
  files.LocalMachine = "/etc/twinsift-pro/machine.reg";
  return files;
}

const char* HiveRootName(THive hive) {
  return hive == THive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// ---------------------------------------------------------------- TRegKey

const TRegValue* TRegKey::Find(std::string_view name) const {
  for (const TRegValue& value : Values) {
    if (SameTextAscii(value.Name, name)) return &value;
  }
  return nullptr;
}

// An existing value keeps its type, data and first spelling of the name. A new one is appended
// with default members, so it serialises last.
TRegValue& TRegKey::Set(std::string_view name) {
  for (TRegValue& value : Values) {
    if (SameTextAscii(value.Name, name)) return value;
  }
  TRegValue& value = Values.emplace_back();
  value.Name = std::string(name);
  return value;
}

// ---------------------------------------------------------------- TRegHive

std::string TRegHive::CleanPath(std::string_view path) {
  std::string out;
  size_t pos = 0;
  while (pos < path.size()) {
    const size_t slash = path.find('\\', pos);
    const std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (!part.empty()) {
      if (!out.empty()) out.push_back('\\');
      out.append(part);
    }
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return out;
}

std::string TRegHive::CanonicalPath(std::string_view path) { return LowerText(CleanPath(path)); }

void TRegHive::Fault(std::string problem) {
  ++faults_;
  problems_.push_back(std::move(problem));
}

// Never fails: each line it cannot place is passed to Fault and skipped, and the rest is still
// read.
TRegHive TRegHive::Parse(std::string_view text, std::string_view rootName) {
  TRegHive hive;
  TRegKey* current = nullptr;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    const std::string joined = JoinedLine(text, pos);
    const std::string_view line = joined;
    // first is cleared after the first line of any kind, so a header after a blank line counts as
    // a fault.
    const bool header = first && line == kHeaderLine;
    first = false;
    if (header || line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared before the checks, so value lines under a bad or foreign section become faults
      // instead of landing in the previous key.
      current = nullptr;
      if (line.back() != ']') {
        hive.Fault(joined);
        continue;
      }
      const std::string_view path = line.substr(1, line.size() - 2);
      // The root must match in full and be followed by a backslash or nothing, so
      // "HKEY_CURRENT_USERX" is refused; ASCII case does not matter.
      const bool ours = path.size() >= rootName.size() && SameTextAscii(path.substr(0, rootName.size()), rootName) &&
                        (path.size() == rootName.size() || path[rootName.size()] == '\\');
      if (!ours) {
        hive.Fault(joined);
        continue;
      }
      current = &hive.Create(path.substr(rootName.size()));
      continue;
    }
    TRegValue value;
    size_t at = 0;
    if (current == nullptr || !ParseValueName(line, at, value.Name)) {
      hive.Fault(joined);
      continue;
    }
    if (!ParseValueData(line.substr(at), value)) {
      // Kept as found: the user's text is not replaced by a default on the next write.
      value.Type = TRegDataType::rdUnreadable;
      value.Dword = 0;
      value.Data.assign(line.substr(at));
      hive.Fault(value.Name);
    }
    // A repeated name in one key, or in a repeated section merged through Create, overwrites the
    // earlier value, including its name spelling.
    current->Set(value.Name) = std::move(value);
  }
  return hive;
}

// Keys come out in map order, sorted by lower-cased path rather than file order. Every stored key
// gets a section, even one with no values.
std::string TRegHive::Serialise(std::string_view rootName) const {
  std::string out(kHeaderLine);
  out += "\n";
  for (const auto& [canonical, key] : keys_) {
    out += "\n[";
    out.append(rootName);
    if (!key.Path.empty()) out.append("\\").append(key.Path);
    out += "]\n";
    for (const TRegValue& value : key.Values) AppendValueLine(out, value);
  }
  return out;
}

const TRegKey* TRegHive::Find(std::string_view path) const {
  const auto it = keys_.find(CanonicalPath(path));
  return it == keys_.end() ? nullptr : &it->second;
}

TRegKey* TRegHive::Find(std::string_view path) {
  const auto it = keys_.find(CanonicalPath(path));
  return it == keys_.end() ? nullptr : &it->second;
}

// The root always exists. Otherwise a key exists when it is stored or has a stored descendant.
bool TRegHive::Exists(std::string_view path) const {
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty() || keys_.contains(canonical)) return true;
  return HasSubKeys(path);
}

// lower_bound jumps to the first path at or after "prefix\\", so "software" finds "software\\x"
// but never "softwarex"; the size check skips the key itself, which matters only at the root,
// where the prefix is empty.
bool TRegHive::HasSubKeys(std::string_view path) const {
  std::string prefix = CanonicalPath(path);
  if (!prefix.empty()) prefix.push_back('\\');
  const auto it = keys_.lower_bound(prefix);
  for (auto i = it; i != keys_.end() && i->first.starts_with(prefix); ++i) {
    if (i->first.size() > prefix.size()) return true;
  }
  return false;
}

// "A\\B\\C" stores "A", "A\\B" and "A\\B\\C" in turn, each under its lower-cased path. Keys
// already present keep their first spelling, and the deepest key is returned.
TRegKey& TRegHive::Create(std::string_view path) {
  const std::string clean = CleanPath(path);
  size_t pos = 0;
  TRegKey* key = nullptr;
  while (true) {
    const size_t slash = clean.find('\\', pos);
    const std::string prefix = clean.substr(0, slash);
    const std::string canonical = LowerText(prefix);
    auto [it, added] = keys_.try_emplace(canonical);
    if (added) it->second.Path = prefix;
    key = &it->second;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return *key;
}

// The root clears the whole hive. Any other key is removed with every key under "path\\", and the
// trailing backslash keeps siblings such as "path2".
bool TRegHive::Delete(std::string_view path) {
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty()) {
    const bool any = !keys_.empty();
    keys_.clear();
    return any;
  }
  const std::string prefix = canonical + "\\";
  bool any = keys_.erase(canonical) > 0;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);) {
    it = keys_.erase(it);
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------- TRegistry

TRegistry::TRegistry(THive hive, const THiveFiles& files)
    : hive_kind_(hive), fileName_(hive == THive::CurrentUser ? files.CurrentUser : files.LocalMachine) {}

// A write session its owner left open is committed here, with nobody left to tell of a
// failure: an owner that must know ends the session with CloseKey itself.
TRegistry::~TRegistry() { static_cast<void>(CloseKey()); }

// With current key "Software\\A", "B" resolves to "Software\\A\\B", while "\\B" resolves to "B"
// from the root.
std::string TRegistry::Resolve(std::string_view key) const {
  if (!key.empty() && key[0] == '\\') return TRegHive::CleanPath(key);
  if (current_.empty()) return TRegHive::CleanPath(key);
  return TRegHive::CleanPath(current_ + "\\" + std::string(key));
}

// Loads at most once per object. After that, or after a write session, reads use this object's
// hive_ and do not see later changes by other processes.
void TRegistry::LoadForReading() {
  if (loaded_ || writing_) return;
  loaded_ = true;
  loadedText_.clear();
  // A hive that cannot be read holds nothing for us: the defaults stay, and the caller may
  // tell the user why. A missing hive is simply a first start.
  readError_ = ReadWholeFileThroughLinks(fileName_, loadedText_);
  if (readError_ != ERROR_SUCCESS) loadedText_.clear();
  // A missing file or folder counts as success and parses as an empty hive.
  if (readError_ == ERROR_FILE_NOT_FOUND || readError_ == ERROR_PATH_NOT_FOUND) readError_ = ERROR_SUCCESS;
  hive_ = TRegHive::Parse(loadedText_, HiveRootName(hive_kind_));
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  // A write session left open is ended; its failure stays readable in LastError.
  if (writing_) static_cast<void>(CloseKey());
  LoadForReading();
  const std::string path = Resolve(key);
  if (!hive_.Exists(path)) return false;
  current_ = path;
  open_ = true;
  return true;
}

// The lock file is never followed through a link and is created with mode 0600. flock blocks until
// any other holder lets go, and a signal interruption only retries.
uint32_t TRegistry::BeginWrite() {
  if (writing_) return ERROR_SUCCESS;
  uint32_t error = MakeFolders(FolderOf(fileName_));
  if (error != ERROR_SUCCESS) return error;
  const std::string lockName = fileName_ + ".lock";
  const int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return WinErrorFromErrnoForPath(errno, lockName);
  TFileHandle lock(fd);
  while (::flock(lock.Fd(), LOCK_EX) != 0) {
    if (errno != EINTR) return WinErrorFromErrno(errno);
  }
  // Read again under the lock: another instance may have written since.
  std::string text;
  // A hive kept elsewhere (a dotfiles repository) is reached through its link, and written
  // there too.
  error = ReadWholeFileThroughLinks(fileName_, text);
  if (error == ERROR_FILE_NOT_FOUND) {
    text.clear();
  } else if (error != ERROR_SUCCESS) {
    // Writing over a hive we cannot read would lose whatever it holds.
    return error;
  }
  // Session state changes only after every step above succeeded. dirty_ starts false, so a session
  // that changes nothing writes nothing.
  loadedText_ = std::move(text);
  hive_ = TRegHive::Parse(loadedText_, HiveRootName(hive_kind_));
  loaded_ = true;
  lock_ = std::move(lock);
  writing_ = true;
  dirty_ = false;
  return ERROR_SUCCESS;
}

uint32_t TRegistry::Commit() {
  if (!writing_ || !dirty_) return ERROR_SUCCESS;
  // Cleared before writing, so a failed write is reported once, through the return value, and not
  // tried again by a later CloseKey.
  dirty_ = false;
  // The damaged original is saved before the hive is overwritten. If saving it fails, the hive
  // file is left as it was.
  if (hive_.Faults() > 0 && !loadedText_.empty()) {
    const uint32_t error = WriteFileAtomically(fileName_ + ".corrupt", loadedText_);
    if (error != ERROR_SUCCESS) return error;
  }
  const std::string text = hive_.Serialise(HiveRootName(hive_kind_));
  const uint32_t error = WriteFileAtomically(fileName_, text);
  if (error != ERROR_SUCCESS) return error;
  loadedText_ = text;
  // Re-parsed so that hive_, Faults and Problems describe the file as just written.
  hive_ = TRegHive::Parse(loadedText_, HiveRootName(hive_kind_));
  return ERROR_SUCCESS;
}

void TRegistry::EndWrite() {
  static_cast<void>(lock_.Close());  // the lock file holds nothing; closing only releases the lock
  writing_ = false;
  dirty_ = false;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  // Resolved before CloseKey clears current_, so a relative key here is taken from the previously
  // open key.
  const std::string path = Resolve(key);
  // What an earlier session left open must be written before another one begins.
  if (CloseKey() != ERROR_SUCCESS) return false;
  lastError_ = BeginWrite();
  if (lastError_ != ERROR_SUCCESS) return false;
  if (!hive_.Exists(path)) {
    if (!canCreate) {
      // Nothing was changed, so the lock is released without writing.
      EndWrite();
      return false;
    }
    hive_.Create(path);
    // A newly made key, even one with no values, is written on commit.
    dirty_ = true;
  }
  current_ = path;
  open_ = true;
  return true;
}

// A read-only key is only forgotten. On success lastError_ keeps whatever it held before.
uint32_t TRegistry::CloseKey() {
  uint32_t error = ERROR_SUCCESS;
  if (writing_) {
    error = Commit();
    EndWrite();
    if (error != ERROR_SUCCESS) lastError_ = error;
  }
  open_ = false;
  current_.clear();
  return error;
}

bool TRegistry::HasSubKeys() const { return open_ && hive_.HasSubKeys(current_); }

bool TRegistry::KeyExists(std::string_view key) {
  LoadForReading();
  return hive_.Exists(Resolve(key));
}

// Inside an open session the deletion waits for that session's CloseKey; otherwise it uses a
// session of its own.
bool TRegistry::DeleteKey(std::string_view key) {
  const std::string path = Resolve(key);
  const bool ownSession = !writing_;
  if (ownSession) {
    // Nothing to delete: no lock, no file, nothing written.
    LoadForReading();
    // Checked against the cached hive. If the key vanishes before BeginWrite re-reads, Delete
    // finds nothing, nothing is written, and the result is still true.
    if (!hive_.Exists(path)) return true;
    lastError_ = BeginWrite();
    if (lastError_ != ERROR_SUCCESS) return false;
  }
  if (hive_.Delete(path)) dirty_ = true;
  bool gone = true;
  if (ownSession) {
    const uint32_t error = Commit();
    EndWrite();
    if (error != ERROR_SUCCESS) {
      lastError_ = error;
      gone = false;
    }
  }
  return gone;
}

// A key that exists only through its subkeys has no TRegKey, so every value in it reads as
// missing.
const TRegValue* TRegistry::FindValue(std::string_view name) const {
  if (!open_) return nullptr;
  const TRegKey* key = hive_.Find(current_);
  return key == nullptr ? nullptr : key->Find(name);
}

TRegValue* TRegistry::SetValue(std::string_view name) {
  if (!open_ || !writing_) return nullptr;
  // Create stores the open key when it existed only implicitly. An unreadable value is refused
  // before anything is marked changed.
  TRegValue& value = hive_.Create(current_).Set(name);
  if (value.Type == TRegDataType::rdUnreadable) return nullptr;
  dirty_ = true;
  return &value;
}

// True for values of any type, rdUnreadable included.
bool TRegistry::ValueExists(std::string_view name) const { return FindValue(name) != nullptr; }

bool TRegistry::ReadDword(std::string_view name, uint32_t& out) const {
  const TRegValue* value = FindValue(name);
  if (value == nullptr || value->Type != TRegDataType::rdDword) return false;
  out = value->Dword;
  return true;
}

bool TRegistry::ReadInteger(std::string_view name, int32_t& out) const {
  uint32_t raw = 0;
  if (!ReadDword(name, raw)) return false;
  // The bits are kept: 0xffffffff reads as -1.
  out = static_cast<int32_t>(raw);
  return true;
}

bool TRegistry::ReadBool(std::string_view name, bool& out) const {
  uint32_t raw = 0;
  if (!ReadDword(name, raw)) return false;
  // Any nonzero dword reads as true, not only 1.
  out = raw != 0;
  return true;
}

bool TRegistry::ReadString(std::string_view name, std::string& out) const {
  const TRegValue* value = FindValue(name);
  if (value == nullptr || value->Type != TRegDataType::rdString) return false;
  out = value->Data;
  return true;
}

bool TRegistry::ReadValue(std::string_view name, TRegValue& out) const {
  const TRegValue* value = FindValue(name);
  if (value == nullptr) return false;
  out = *value;
  return true;
}

// A value of another type also reads as empty.
std::string TRegistry::ReadStringOrEmpty(std::string_view name) const {
  std::string text;
  ReadString(name, text);
  return text;
}

bool TRegistry::ReadBinary(std::string_view name, size_t size, std::string& out) const {
  const TRegValue* value = FindValue(name);
  // The size must match exactly: a stored 4-byte block asked for as 8 bytes reads as missing.
  if (value == nullptr || value->Type != TRegDataType::rdBinary || value->Data.size() != size) return false;
  out = value->Data;
  return true;
}

bool TRegistry::WriteDword(std::string_view name, uint32_t value) {
  TRegValue* target = SetValue(name);
  if (target == nullptr) return false;
  target->Type = TRegDataType::rdDword;
  target->Dword = value;
  // Cleared so that a value that was a string or a byte block leaves no data behind.
  target->Data.clear();
  return true;
}

bool TRegistry::WriteInteger(std::string_view name, int32_t value) {
  // -1 is stored as 0xffffffff and written as "dword:ffffffff".
  return WriteDword(name, static_cast<uint32_t>(value));
}

bool TRegistry::WriteString(std::string_view name, std::string_view value) {
  TRegValue* target = SetValue(name);
  if (target == nullptr) return false;
  target->Type = TRegDataType::rdString;
  target->Dword = 0;
  // "ab\0c" stores "ab"; with no zero byte, npos keeps the whole text.
  target->Data.assign(value.substr(0, value.find('\0')));
  return true;
}

bool TRegistry::WriteBinary(std::string_view name, std::string_view bytes) {
  TRegValue* target = SetValue(name);
  if (target == nullptr) return false;
  target->Type = TRegDataType::rdBinary;
  target->Dword = 0;
  target->Data.assign(bytes);
  return true;
}

// Copies everything, type included, so an rdUnreadable value from ReadValue is written back as its
// original text.
bool TRegistry::WriteValue(const TRegValue& value) {
  TRegValue* target = SetValue(value.Name);
  if (target == nullptr) return false;
  *target = value;
  return true;
}

}  // namespace tw
