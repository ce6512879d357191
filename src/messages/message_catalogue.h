#pragma once
// The catalogue of every text the program shows: a string table of plain texts and a
// table of message descriptors (text plus how the message behaves). Both are named by
// keys so that a language file can replace the built-in Chinese texts.
//
// Threads: every thread reads the tables without a lock. Only the language loader on the
// main thread writes them (SetStringText, SetMessageText, ResetToBuiltIn), and it runs only
// while no scan runs, so no reader is ever active during a write. Keep it that way: a
// writer running beside a worker thread would be a data race on the texts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// String table keys; the value is the entry's number. Entry 0 has no key and stays empty.
enum TStringKey : int {
  strError = 1,
  strConfirmation = 2,
  strWarning = 3,
  strInformation = 4,
  lblOK = 5,
  lblCancel = 6,
  lblYes = 7,
  lblNo = 8,
  lblAll = 9,
  lblNone = 10,
  lblPause = 11,
  lblHelp = 12,
  lblClose = 13,
  strCountdownDialog = 14,
  strIdle = 15,
  strCreatingFileList = 16,
  strTaskBrowse = 17,
  strPath = 18,
  strCompNoDetails = 19,
  strTaskCompare = 20,
  strPiM = 21,
  strCalcCRC32 = 22,
  strBpB = 23,
  strCombinedCRCBpB = 24,
  strAbortingASAP = 25,
  strCheckedCountZero = 26,
  strCheckedCountOne = 27,
  strCheckedCount = 28,
  strSelectDestDir = 29,
  strDeletingChecked = 30,
  strMovingChecked = 31,
  strRecyclingChecked = 32,
  strLinkingChecked = 33,
  strFindingEmptyDirs = 34,
  strCreatingCatfile = 35,
  strSomeFilesNotDraggable = 36,
  strDraggingTooMany = 37,
  strAFNComplete = 38,
  strAFNNToN = 39,
  strAFNFirst = 40,
  strAFNLast = 41,
  strAFNBeforeFirst = 42,
  strAFNAfterFirst = 43,
  strAFNBeforeLast = 44,
  strAFNAfterLast = 45,
  strAFNIgnoreCase = 46,
  strAFNCaseSensitive = 47,
  strACComplete = 48,
  strACTo = 49,
  strACFromEnd = 50,
  strACFirst = 51,
  strACLast = 52,
  strACPiM = 53,
  strACCRC = 54,
  strACBpB = 55,
  strADComplete = 56,
  strADExactly = 57,
  strADDays = 58,
  strADTime = 59,
  strADDay = 60,
  strADMonth = 61,
  strADYear = 62,
  strAD_and_ = 63,
  strADOnly_ = 64,
  strAD_Only = 65,
  strASExactly = 66,
  sclDefault = 67,
  sclCustom = 68,
  sclBlack = 69,
  sclMaroon = 70,
  sclGreen = 71,
  sclOlive = 72,
  sclNavy = 73,
  sclPurple = 74,
  sclTeal = 75,
  sclGray = 76,
  sclSilver = 77,
  sclRed = 78,
  sclLime = 79,
  sclYellow = 80,
  sclBlue = 81,
  sclFuchsia = 82,
  sclAqua = 83,
  sclLightGray = 84,
  sclDarkGray = 85,
  sclWhite = 86,
  lblTitleCompOptions = 87,
  lblTitleScanOptions = 88,
  lblTitleCommonOptions = 89,
  lblBestFittingUnit = 90,
  lblLVLoadResultList = 91,
  hntCannotCheckCatfiles = 92,
  hntDirSimple = 93,
  hntDirRecursive = 94,
  hntDirExclude = 95,
  hntDirIgnore = 96,
  hntCatSimple = 97,
  hntCatIgnore = 98,
  lblAdvFilenameCpt = 99,
  lblCompare = 100,
  lblCompleteName = 101,
  lblRBCharsNToN = 102,
  lblTo = 103,
  lblRBFirstLastChars = 104,
  itmFirstLast = 105,
  lblChars = 106,
  lblRBCharsOcc = 107,
  itmBeforeAfter = 108,
  lblOcc1 = 109,
  lblOcc2 = 110,
  lblCBIgnoreCase = 111,
  lblAdvSizeCpt = 112,
  lblRBExactly = 113,
  lblRBTolerant = 114,
  lblAdvDateCpt = 115,
  lblRBCompleteDate = 116,
  lblCBMayDiffer = 117,
  lblDays = 118,
  lblRBPartly = 119,
  lblCBTime = 120,
  lblCBDay = 121,
  lblCBMonth = 122,
  lblCBYear = 123,
  lblAdvContentCpt = 124,
  lblCompleteFile = 125,
  lblCBNToNFromEOF = 126,
  lblRBFirstLastBytes = 127,
  lblMethods = 128,
  lblCBPiM = 129,
  lblCBFingerprint = 130,
  lblCBBpB = 131,
  lblAddFolderCpt = 132,
  lblInvalidDirSelected = 133,
  lblValidatingNetworkPath = 134,
  lblSelectOrEnter = 135,
  lblDirScanOptions = 136,
  lblDirSimple = 137,
  lblDirRecursive = 138,
  lblDirExclude = 139,
  lblDirIgnore = 140,
  lblDirFresh = 141,
  lblDirLibrary = 142,
  lblAddCatfileCpt = 143,
  lblCatFilter = 144,
  lblArchiveFilter = 145,
  lblRegFiletypesCpt = 146,
  lblRegFiletypes = 147,
  lblScanLogCpt = 148,
  lblScanLog = 149,
  lblLogDetails = 150,
  lblBtnSave = 151,
  lblSaveLogCpt = 152,
  lblSaveLogFilter = 153,
  strWindowsMessage = 154,
  strNoDetails = 155,
  lblExceptIntro = 156,
  lblExceptOutro = 157,
  lblCopyReport = 158,
  lblSaveReport = 159,
  lblDetails = 160,
  lblSaveReportCpt = 161,
  lblSaveReportFilter = 162,
  lblByCriteriaCpt = 163,
  lblRBCheck = 164,
  lblRBUncheck = 165,
  lblCBSelectedOnly = 166,
  lblCriteria = 167,
  lblCBFilenameMask = 168,
  lblCBPathMask = 169,
  lblCBDateRange = 170,
  lblCBSizeRange = 171,
  lblCreateCatfileCpt = 172,
  lblCatInfo = 173,
  lblCatFilename = 174,
  lblCatEFilename = 175,
  lblCatEntries = 176,
  lblCatEntriesAll = 177,
  lblCatEntriesSel = 178,
  lblCatEntriesChk = 179,
  lblCatData = 180,
  lblCatAttributes = 181,
  lblCatChecksums = 182,
  lblCatPaths = 183,
  lblCatPathComplete = 184,
  lblCatPathNeeded = 185,
  lblCatPathRelative = 186,
  lblHelpCpt1 = 187,
  lblHelpCpt2 = 188,
  lblHelpCpt3 = 189,
  lblHelp1 = 190,
  lblHelp2 = 191,
  lblHelp3 = 192,
  lblBtnHelp1 = 193,
  lblBtnHelp2 = 194,
  lblBtnHelp3 = 195,
  lblPopWebLaunch = 196,
  lblPopWebCopy = 197,
  strWebsiteLang = 198,
  itmByteUnits = 199,
  itmByteUnitsShort = 200,
  lblAllSupportedFilter = 201,
  strResultListDescr = 202,
  strResultListLoad = 203,
  strCatFileDescr = 204,
  strCatFileView = 205,
  strDirectoryDescr = 206,
  strDirectoryScan = 207,
  strTUCaption = 208,
  strTUNoStandalone = 209,
  strTUUninstalling = 210,
  strTUFinished = 211,
  strTUFileLeft = 212,
  strTUFolderLeft = 213,
  strTUWaiting = 214,
  strTUDeleteFile = 215,
  strTUDeleteFolder = 216,
  askDeleteEmptyDir = 217,
  askLinkToArchive = 218,
  lblLinkToArchive1 = 219,
  lblLinkToArchive2 = 220,
  strImportFailedIO = 221,
  strImportFailedEmpty = 222,
  strImportFailedInvalidHeader = 223,
  strImportFailedNotSupported = 224,
  strImportFailedOtherError = 225,
  // The program's own texts, after the original table.
  strUsage = 226,
  strCommandNotAvailable = 227,
  strScriptStopped = 228,
  strScriptStoppedLog = 229,
  strLangFileTooLarge = 230,
  strLangFileNotText = 231,
  strLangFileNoHeader = 232,
  strLangFileIncomplete = 233,
  strImportResultsCpt = 234,
  strExportResultsCpt = 235,
  strCountdownStopped = 236,
};

// Message table keys; the value is the entry's number.
enum TMsgKey : int {
  msgDirNotFound = 0,
  askDirNotFound = 1,
  msgCatNotFound = 2,
  askCatNotFound = 3,
  msgAlreadyInList = 4,
  msgDuplicateFolder = 5,
  msgDuplicateFolderSameList = 6,
  msgFolderIsSubdirOfAnother = 7,
  msgNewFolderIsSubdirOfExisting = 8,
  msgExistingFolderIsSubdirOfNew = 9,
  msgDuplicateCatfile = 10,
  msgOnlyDropResultLists = 11,
  askAddMask = 12,
  askCorrectMask = 13,
  msgInvalidMask = 14,
  msgInvalidNumber = 15,
  msgInvalidNumberEnterBetween = 16,
  msgNumberOutOfRange = 17,
  askSwapRangeValues = 18,
  msgNoDatePartsChecked = 19,
  askNoFolderSelected = 20,
  msgCatFileNoChecksums = 21,
  msgCatFileRestrictions = 22,
  msgZipFileRestrictions = 23,
  msgFileNotScanned = 24,
  msgFileNotScannedReason = 25,
  msgFileTypeNotSupported = 26,
  askNoCriterionSelected = 27,
  askUseExactSizeComp = 28,
  logStartScan = 29,
  logCanceledByUser = 30,
  logCreatingFileList = 31,
  logFilesFound = 32,
  msgOnlyOneFileFound = 33,
  msgNoFilesFound = 34,
  logFindDoubles = 35,
  logIOErrorOnBrowse = 36,
  logIOErrorOnOpen = 37,
  logIOErrorOnRead = 38,
  logUnhandledException = 39,
  logPleaseMailLog = 40,
  logScanFinished = 41,
  logDupesFound = 42,
  logNoDupesFound = 43,
  msgNoFilesSelected = 44,
  msgInvalidDate = 45,
  msgInvalidFileDate = 46,
  askRenameForgotExtension = 47,
  msgRenameFailedAccess = 48,
  msgRenameFailedInUse = 49,
  msgRenameFailedInvalid = 50,
  msgRenameFailedExists = 51,
  msgRenameFailedSys = 52,
  askAllFilesOfPairChecked2Delete = 53,
  msgNoFilesChecked2Delete = 54,
  askDeleteFiles = 55,
  logDeleteFiles = 56,
  logIOErrorOnDelete = 57,
  msgSomeFilesNotDeleted = 58,
  askAllFilesOfPairChecked2Move = 59,
  msgNoFilesChecked2Move = 60,
  askMoveFiles = 61,
  askMoveFilesDestSpecified = 62,
  askDestinationNoWrite = 63,
  askDestinationFreeSpace = 64,
  logMoveFiles = 65,
  logIOErrorOnMove = 66,
  msgMoveDiskFull = 67,
  msgSomeFilesNotMoved = 68,
  askAllFilesOfPairChecked2Recycle = 69,
  msgNoFilesChecked2Recycle = 70,
  askRecycleFiles = 71,
  logRecycleFiles = 72,
  logIOErrorOnRecycle = 73,
  msgSomeFilesNotRecycled = 74,
  askAllFilesOfPairChecked2Link = 75,
  msgNoFilesChecked2Link = 76,
  askLinkFiles = 77,
  logLinkFiles = 78,
  logIOErrorOnLink = 79,
  msgSomeFilesNotLinked = 80,
  logOperationCompleted = 81,
  askTidyUpResultList = 82,
  msgExportFailed = 83,
  msgCreateFileFailed = 84,
  msgCatfileBadBasePathRelative = 85,
  msgCatfileBadBasePathComplete = 86,
  askLoseCurrentList = 87,
  msgImportResultsFailed = 88,
  msgSaveLogFailed = 89,
  askReallyAbort = 90,
  msgCouldNotOpen = 91,
  askCreateDir = 92,
  msgCreateDirFailed = 93,
  msgDirInvalid = 94,
  askReallyUninstall = 95,
  askDelReg = 96,
  askRemoveProgramManually = 97,
  askIncompatibleLanguageFile = 98,
  msgParseUnknownCommandC = 99,
  msgParseMissingQuoteC = 100,
  msgParseMissingParam = 101,
  msgParseError = 102,
  msgScriptExecutionFailed = 103,
  logLastCopyKept = 104,
  logFileChangedSinceScan = 105,
  msgResultNameNotUtf8 = 106,
  logFolderAlreadyScanned = 107,
  logNotARegularFile = 108,
  msgSettingsUnreadable = 109,
  // The program's own messages, after the original table.
  msgLanguageFileInvalid = 110,
  msgUninstallWithPackageManager = 111,
  logCatalogueCopyTrusted = 112,
  logSysErrorOnDelete = 113,
  logSysErrorOnMove = 114,
  logSysErrorOnRecycle = 115,
  logSysErrorOnLink = 116,
  logLanguageTextsNotFitting = 117,
  msgNoFileNameUnattended = 118,
  msgNotAFileTarget = 119,
  msgLinkLoop = 120,
  msgSettingsNotRead = 121,
  logXattrsNotKept = 122,
  logSourceDamaged = 123,
  logCatalogueBadEntries = 124,
  logCataloguePathTooLong = 125,
  msgDeleteSettingsFailed = 126,
  msgCloseLogFailed = 127,
  logEmptyFolderNotRemoved = 128,
};

// A message descriptor. Style: bits 0-3 the button set, bits 4-7 the icon class.
// Icon: 0 for the class's icon, else one of the program's own pictures 201..207.
// BoxMode: 0 shown unless unattended, 1 never shown, 2 always shown.
// LogMode: 0 logged only when unattended, 1 never logged, 2 always logged.
struct TMsg {
  uint32_t Style = 0;
  uint16_t Icon = 0;
  uint8_t BoxMode = 0;
  uint8_t LogMode = 0;
  std::string Text;
};

// One row of the built-in string table, in table order.
struct TBuiltInString {
  int Key;
  const char* Name;
  const char* Text;
};

// One row of the built-in message table, in table order.
struct TBuiltInMsg {
  int Key;
  const char* Name;
  uint32_t Style;
  uint16_t Icon;
  uint8_t BoxMode;
  uint8_t LogMode;
  const char* Text;
};

inline constexpr int kStringCount = 237;
inline constexpr int kMessageCount = 129;

// The built-in tables (catalogue_strings.cpp, catalogue_messages.cpp). Row i holds key i.
extern const std::array<TBuiltInString, kStringCount> kBuiltInStrings;
extern const std::array<TBuiltInMsg, kMessageCount> kBuiltInMessages;

class TTwCatalogue {
 public:
  static constexpr int StringCount = kStringCount;
  static constexpr int MessageCount = kMessageCount;

  static TTwCatalogue& Instance();

  // An index outside the table gives the empty entry 0 (strings) or an empty
  // descriptor (messages), so a bad number never reads outside the tables.
  const std::string& Str(int index) const;
  const TMsg& Msg(int index) const;

  // The key of an entry; empty for entry 0 of the string table and for bad indexes.
  std::string_view StringKeyName(int index) const;
  std::string_view MessageKeyName(int index) const;

  // Language loader only (main thread, no scan running). Out-of-range indexes are ignored;
  // entry 0 of the string table keeps its empty text. Descriptors other than Text never change.
  void SetStringText(int index, std::string text);
  void SetMessageText(int index, std::string text);
  void ResetToBuiltIn();

  TTwCatalogue(const TTwCatalogue&) = delete;
  TTwCatalogue& operator=(const TTwCatalogue&) = delete;

 private:
  TTwCatalogue();

  std::array<std::string, kStringCount> strings_;
  std::array<TMsg, kMessageCount> messages_;
};

// Shorthand for TTwCatalogue::Instance().Str(index).
const std::string& Str(int index);

}  // namespace tw
