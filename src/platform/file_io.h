#pragma once
// Reading and writing whole files and parts of them; every function returns a Windows
// error number (0 = success).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class TFileHandle {
 public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : fd_(fd) {}
  // An owner that must know whether its writes reached the file calls Close itself.
  ~TFileHandle() { static_cast<void>(Close()); }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  TFileHandle(TFileHandle&& other) noexcept : fd_(other.Release()) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept;

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int Release();
  // Win error of close(2); 0 when nothing was open.
  [[nodiscard]] uint32_t Close();

 private:
  int fd_ = -1;
};

// Only regular files are opened: a link, folder, FIFO, socket or device gives
// ERROR_ACCESS_DENIED and is never read, so nothing can block on it.
// A path longer than one system call allows is opened from its folder, reached one step at
// a time.
[[nodiscard]] uint32_t OpenForRead(const std::string& path, TFileHandle& out);
// The same for a path a folder listing has just shown to be a regular file: the descriptor
// is still checked before reading, but the name is not looked at a second time first, and
// the descriptor keeps O_NONBLOCK (read it with ReadAt, which copes with that).
[[nodiscard]] uint32_t OpenListedFileForRead(const std::string& path, TFileHandle& out);
// A folder opened with O_PATH one segment at a time, following links as a plain open would,
// so its path may be of any length.
[[nodiscard]] uint32_t OpenFolderByParts(const std::string& folder, TFileHandle& out);
// Reads until count bytes or the end of the file; got tells how many arrived.
[[nodiscard]] uint32_t ReadAt(const TFileHandle& file, void* buffer, size_t count, uint64_t offset, size_t& got);
[[nodiscard]] uint32_t FileSize(const TFileHandle& file, uint64_t& size);
// Space an unprivileged user may still fill on the volume holding path.
[[nodiscard]] uint32_t FreeSpace(const std::string& path, uint64_t& bytes);
[[nodiscard]] uint32_t ReadWholeFile(const std::string& path, std::string& out);
// The same for a file the user names (settings, a kept log): symbolic links are followed,
// but only a regular file is read. A link loop gives the ELOOP code.
[[nodiscard]] uint32_t ReadWholeFileThroughLinks(const std::string& path, std::string& out);

// The name a write to path must replace: a chain of symbolic links is followed to its end,
// which may be a name that does not exist yet (a dangling link). Only the last segment is
// looked at; folders on the way are the system's to resolve. A loop, or a chain longer than
// the system follows, gives the ELOOP code.
[[nodiscard]] uint32_t ResolveWriteTarget(const std::string& path, std::string& target);

// Opens path for writing without ever waiting: a pipe or socket that nobody reads and a
// block device or folder are refused with ERROR_BAD_FILE_TYPE; a character device
// (/dev/null, a terminal) and a pipe with a reader are taken as they are. A missing name is
// created as a regular file. flags adds O_TRUNC or O_APPEND. The descriptor blocks again
// once open, so writes go at the reader's pace.
[[nodiscard]] uint32_t OpenForWriteNoWait(const std::string& path, int flags, TFileHandle& out);
// True when the name, links followed, is something other than a regular file or nothing: it
// is written in place, as no file can be renamed over it.
bool IsSpecialWriteTarget(const std::string& path);
// Writes all of data; a pipe whose reader has gone gives an error, never SIGPIPE.
[[nodiscard]] uint32_t WriteAllTo(int fd, std::string_view data);

// A new temporary file beside target, named NAME.tw<16 hex digits>.tmp, created
// exclusively (never someone else's) and locked (flock) for as long as the handle is open.
// Left-overs of our own pattern beside target from a killed run are removed first: only
// regular files of this user, unchanged for ten minutes and locked by nobody.
// accessMode: O_WRONLY or O_RDWR.
[[nodiscard]] uint32_t CreateTempFileFor(const std::string& target, int accessMode, TFileHandle& out, std::string& tempPath);
// How old an unlocked temporary file must be before it counts as left over.
inline constexpr int kStaleTempSeconds = 600;
// A temporary file in the same folder, synced and renamed over path; when writing fails, path
// is unchanged and the temporary file removed. An existing file's permissions are kept.
// A failure to sync the folder after the rename is reported too, though the data is in place.
// A symbolic link is followed (ResolveWriteTarget) and the file it leads to replaced; a
// name that stands for a character device or a pipe with a reader is written to directly.
[[nodiscard]] uint32_t WriteFileAtomically(const std::string& path, std::string_view data);

// A file written piece by piece that takes its name only when complete: the bytes go to a
// temporary file in the same folder, and Commit syncs it and renames it over the name.
// Until then, and whenever something fails, a file of that name stays as it was; a writer
// dropped without Commit removes its temporary file. A symbolic link is followed to the
// file it names, which is then replaced; a name that stands for a character device or a
// pipe cannot be replaced and is written to directly (OpenForWriteNoWait).
class TAtomicFileWriter {
 public:
  TAtomicFileWriter() = default;
  ~TAtomicFileWriter() { Discard(); }
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  [[nodiscard]] uint32_t Create(const std::string& path);
  [[nodiscard]] uint32_t Write(std::string_view data);
  // Puts the file in place; a failure leaves the old file and removes the temporary one.
  [[nodiscard]] uint32_t Commit();
  void Discard();

 private:
  TFileHandle file_;
  std::string target_;
  std::string temp_;  // empty when writing straight to the target
};

}  // namespace tw
