#pragma once
// Our own registry: two hives, each a text file in the regedit export style, holding keys
// with 32-bit integer, string and byte-block values.
//
// Reading never changes a file. A write session takes an advisory lock beside the hive,
// reads the file again under it, and replaces the file atomically when the session ends, so
// neither a crash nor a second instance can leave it half-written or undo the other's work.
// A value written over several lines (a line ending in a backslash, as regedit exports long
// byte blocks) is read as one. Lines that make no sense (a damaged or cut-off file) read as
// missing values and are listed in Problems(); the first write after such a read keeps the
// damaged text aside as "<hive>.corrupt". A named value whose data cannot be read stays in
// the file as it was written: writing the value is refused, so that the user's text is
// never replaced by what the program merely assumed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace tw {

enum class THive { CurrentUser, LocalMachine };

struct THiveFiles {
  std::string CurrentUser;
  std::string LocalMachine;
};

// $XDG_CONFIG_HOME/twinsift-pro/user.reg (~/.config when unset) and
// /etc/twinsift-pro/machine.reg.
THiveFiles DefaultHiveFiles();

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char* HiveRootName(THive hive);

// rdUnreadable: a value as found in the file whose data could not be understood; Data holds
// the text after "=" and is written back unchanged.
enum class TRegDataType : uint8_t { rdString, rdDword, rdBinary, rdUnreadable };

struct TRegValue {
  std::string Name;
  TRegDataType Type = TRegDataType::rdString;
  uint32_t Dword = 0;
  std::string Data;  // text or raw bytes
};

struct TRegKey {
  std::string Path;  // as first written, without leading or trailing backslash
  std::vector<TRegValue> Values;  // in the order first written

  const TRegValue* Find(std::string_view name) const;
  TRegValue& Set(std::string_view name);
};

// The content of one hive file.
class TRegHive {
 public:
  // Never fails: what cannot be understood is left out and counted in Faults().
  static TRegHive Parse(std::string_view text, std::string_view rootName);
  std::string Serialise(std::string_view rootName) const;

  // Paths are compared without regard to ASCII case; leading and trailing backslashes and
  // doubled ones do not matter.
  const TRegKey* Find(std::string_view path) const;
  TRegKey* Find(std::string_view path);
  // A key exists when it was written or something below it was.
  bool Exists(std::string_view path) const;
  bool HasSubKeys(std::string_view path) const;
  // Creates the key and every key on the way.
  TRegKey& Create(std::string_view path);
  // The key and everything below; false when there was nothing.
  bool Delete(std::string_view path);

  size_t Faults() const { return faults_; }
  // What could not be read: the name of a value, or the line itself where it names none.
  const std::vector<std::string>& Problems() const { return problems_; }
  bool Empty() const { return keys_.empty(); }

  // "Software\\X\\" -> "software\\x"; empty for the hive's root.
  static std::string CanonicalPath(std::string_view path);
  static std::string CleanPath(std::string_view path);

 private:
  void Fault(std::string problem);

  std::map<std::string, TRegKey> keys_;  // by canonical path
  size_t faults_ = 0;
  std::vector<std::string> problems_;
};

// A handle on one hive in the manner of the Windows registry helper: a current key, opened
// for reading or for writing.
class TRegistry {
 public:
  explicit TRegistry(THive hive, const THiveFiles& files = DefaultHiveFiles());
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // A key beginning with a backslash is taken from the hive's root, any other below the
  // current key. Never creates anything; false when the key does not exist.
  bool OpenKeyReadOnly(std::string_view key);
  // For writing: takes the hive's lock (kept until CloseKey) and creates the key when
  // canCreate. False when the hive cannot be written (LastError says why) or the key is
  // missing and may not be made.
  [[nodiscard]] bool OpenKey(std::string_view key, bool canCreate);
  // Ends a write session by replacing the hive file; the Windows error of that, 0 when fine.
  [[nodiscard]] uint32_t CloseKey();

  const std::string& CurrentPath() const { return current_; }
  bool HasSubKeys() const;
  bool KeyExists(std::string_view key);
  // Deletes a key with everything below it, in a write session of its own unless one is
  // open. True when the key is gone afterwards.
  [[nodiscard]] bool DeleteKey(std::string_view key);

  bool ValueExists(std::string_view name) const;
  // False, leaving out alone, when the value is missing or of another type (or size).
  bool ReadInteger(std::string_view name, int32_t& out) const;
  bool ReadDword(std::string_view name, uint32_t& out) const;
  bool ReadBool(std::string_view name, bool& out) const;
  bool ReadString(std::string_view name, std::string& out) const;
  bool ReadBinary(std::string_view name, size_t size, std::string& out) const;
  // The value as stored, whatever its type; false when it is missing.
  bool ReadValue(std::string_view name, TRegValue& out) const;
  // A missing string reads as empty, as the registry helper gives it.
  std::string ReadStringOrEmpty(std::string_view name) const;

  // Only while a key is open for writing; false otherwise, and false for a value whose
  // stored data could not be read (it is kept as written).
  bool WriteInteger(std::string_view name, int32_t value);
  bool WriteDword(std::string_view name, uint32_t value);
  bool WriteBool(std::string_view name, bool value) { return WriteDword(name, value ? 1 : 0); }
  // Stops at a zero byte, which a string value cannot hold.
  bool WriteString(std::string_view name, std::string_view value);
  bool WriteBinary(std::string_view name, std::string_view bytes);
  // Puts back a value as ReadValue gave it.
  bool WriteValue(const TRegValue& value);

  uint32_t LastError() const { return lastError_; }
  // Why the hive file could not be read, 0 when it was read or does not exist. A symbolic
  // link is followed to the file it names.
  uint32_t ReadError() const { return readError_; }
  const std::string& FileName() const { return fileName_; }
  // Lines of the hive file the last read could not understand.
  size_t Faults() const { return hive_.Faults(); }
  const std::vector<std::string>& Problems() const { return hive_.Problems(); }

 private:
  std::string Resolve(std::string_view key) const;
  void LoadForReading();
  [[nodiscard]] uint32_t BeginWrite();
  [[nodiscard]] uint32_t Commit();
  void EndWrite();
  const TRegValue* FindValue(std::string_view name) const;
  TRegValue* SetValue(std::string_view name);

  THive hive_kind_;
  std::string fileName_;
  TRegHive hive_;
  std::string loadedText_;  // the file as read, kept aside when it was damaged
  bool loaded_ = false;
  std::string current_;
  bool open_ = false;
  bool writing_ = false;
  bool dirty_ = false;
  TFileHandle lock_;
  uint32_t lastError_ = 0;
  uint32_t readError_ = 0;
};

}  // namespace tw
