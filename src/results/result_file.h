#pragma once
// Saving a result list to a ".twr" file and loading it back with its checks, selection,
// shading and grouping intact; writing the list (or its selection) as tab-separated text to
// a file or to the clipboard. The main window and the script commands reach the window only
// through TResultFileHost, so this layer knows nothing of widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/report.h"
#include "results/result_list.h"

namespace tw {

class TUserInterface;

// LoadFromFile's result codes. Up to rfNotSupported (and the header test of rfFormatError)
// the list in memory is left as it was.
enum TResultFileStatus : int {
  rfOpenFailed = 0,
  rfEmpty = 1,
  rfInvalidHeader = 2,
  rfNotSupported = 3,
  rfFormatError = 4,
  rfLoaded = 5,
};

// Export formats: decided by the file name, text, result file.
enum : int { efByName = 0, efText = 1, efBinary = 2 };

// Header flag bit: the list holds CRC32 values.
enum : uint16_t { rhCrcValues = 0x0001 };

constexpr char kResultFileMagic[] = "TwReLi";
constexpr uint16_t kResultFileVersion = 1;
constexpr size_t kResultHeaderSize = 23;
constexpr size_t kResultRecordSizeV0 = 33;
constexpr size_t kResultRecordSizeV1 = 41;

// What the import and export need of the main window.
class TResultFileHost {
 public:
  virtual ~TResultFileHost() = default;
  virtual TResultList& ResultList() = 0;
  virtual TUserInterface& UI() = 0;
  // Tells the person why a load or an export failed, and asks before a list is dropped.
  virtual TReporter& Reporter() = 0;
  virtual uint8_t ScanCriteria() const = 0;
  virtual void SetScanCriteria(uint8_t criteria) = 0;
  // While a scan runs the exports read the list under its lock.
  virtual bool ScanRunning() const = 0;
  // After a successful load: show groupKey on the group-by radio buttons without sorting
  // again, and return the window to its idle state.
  virtual void ResultsLoaded(uint8_t groupKey) = 0;
};

// The 23-byte header and one version-1 record, as written.
std::string ResultFileHeader(const TResultList& list, bool crcValues);
std::string ResultFileRecord(const TResultEntry& entry);

// Reads a result file into list. flags receives the header flags from rfInvalidHeader on,
// error the system error code when the file could not be opened (rfOpenFailed).
[[nodiscard]] TResultFileStatus LoadFromFile(TResultList& list, const std::string& fileName, uint16_t& flags, uint32_t& error);

// The date column of the text export: short date, a space, the long time; at most 29
// characters.
std::string ResultDateText(uint64_t localFileTime);
// One text line without its line break; crcValues appends the CRC32 column.
std::string ResultTextLine(const TResultEntry& entry, bool crcValues);

// The name an export writes to and the format it writes in (efText or efBinary): format
// efByName goes by the extension, and a name without one gets ".twr" or ".txt" unless a
// file of that longer name exists already.
std::string ExportFileName(const std::string& fileName, int& format);

// Asks before dropping a list, asks for a file when none is given, loads and reports.
// True when the list was loaded.
[[nodiscard]] bool ImportResults(TResultFileHost& host, const std::optional<std::string>& fileName);
// The whole list in display order. An empty list succeeds without writing anything.
// True when every entry was written.
[[nodiscard]] bool ExportResults(TResultFileHost& host, const std::optional<std::string>& fileName, int format);
// The selected entries as text; true when every one of them was written.
[[nodiscard]] bool ExportSelectedResults(TResultFileHost& host, const std::optional<std::string>& fileName);
// The text lines of the selected entries, put on the clipboard.
void CopySelectedResults(TResultFileHost& host);

}  // namespace tw
