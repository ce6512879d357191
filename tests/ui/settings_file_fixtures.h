/*
 * Holds the two .reg texts that SettingsFileTest compares with the saved user hive, after
 * SavedText has put @FOLDER@/ in place of the test's folder. kUserRegDefaults is what a first
 * start followed by a save writes when only the save box is checked. kUserRegChanged is what a
 * save writes after ChangeEverything, and what a second start writes again after reading that
 * file. Changing any value's name, order, type or encoding breaks one of these comparisons. So
 * does changing the line ends, which are single \n in these raw literals.
 */
#pragma once
// The settings files the program wrote before its options were declared in one table, with
// the test's folder as @FOLDER@/: the defaults, and every stored value changed.
#include <string_view>

namespace tw::testing {

// The language 1033 that the test sets is written as dword:00000409. In a raw literal the \r\n
// inside a value stays as typed characters, so each list is expected as one escaped text. Folders
// are joined by \r\n with nothing after the last one, and masks each end in \r\n. Each list has a
// states text beside it with one digit per entry: "22" for /usr and /opt, and "1111" for the four
// checked masks. No MRU_ values appear, because the test leaves CheckByCriteriaDialogExists unset.
inline constexpr std::string_view kUserRegDefaults = R"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software]

[HKEY_CURRENT_USER\Software\Quillmoor]

[HKEY_CURRENT_USER\Software\Quillmoor\Twinsift Pro]
"ProgPath"="@FOLDER@/bin/twinsift"
"Version"="2.1.0.104"
"Comp_Filename"=dword:00000000
"Comp_Size"=dword:00000001
"Comp_Date"=dword:00000000
"Comp_Content"=dword:00000001
"Comp_FilenameAdv"=hex:00,00,00,00,00,00,00,00,00,00,01
"Comp_SizeAdv"=hex:00,00,00,00,00,00,00,00,00,00
"Comp_DateAdv"=hex:01,00,00,00,00,00,00
"Comp_ContentAdv"=hex:00,01,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00
"Scan_AttribMode"=dword:00000001
"Scan_AttribReadOnly"=dword:00000000
"Scan_AttribHidden"=dword:00000000
"Scan_AttribArchive"=dword:00000000
"Scan_AttribSystem"=dword:00000001
"Scan_SizeMode"=dword:00000000
"Scan_Size1Unit"=dword:00000001
"Scan_Size1"=hex:00,00,00,00,00,00,00,00
"Scan_Size2Unit"=dword:00000001
"Scan_Size2"=hex:00,00,00,00,00,00,00,00
"Scan_InsideArchives"=dword:00000000
"Scan_DirsN"="/usr\r\n/opt"
"Scan_DirsNStates"="22"
"Scan_DirsS"=""
"Scan_DirsSStates"=""
"Scan_MaskLi"=""
"Scan_MaskLiStates"=""
"Scan_MaskEx"="*.so\r\n*.so.*\r\n*.ko\r\n*.o\r\n"
"Scan_MaskExStates"="1111"
"Comm_Language"=dword:00000409
"Comm_NoStatusFilenames"=dword:00000000
"Comm_FindEmptyDirs"=dword:00000001
"Comm_HideExtensions"=dword:00000001
"Comm_ResultFontFace"="SimSun"
"Comm_ResultFontStyle"=hex:00,09
"Comm_ColorsResultListBg"=hex:00,00,00,20,00,00,00,20,00,00,00,20,00,00,00,20
"Comm_FilesizeDisplayUnit"=dword:00000007
"Comm_DisplaySecs"=dword:00000000
"Comm_PathShortening"=dword:00000000
"Comm_WindowPos"=hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00
"Comm_ResListCols"=hex:ff,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00
"Comm_RegFiletypes"=dword:00000007
)reg";

// This text also covers encodings the defaults never reach. It has a third folder with a non-ASCII
// name, whose state is the third digit of "220", and a mask holding a quote and a backslash,
// written escaped. It also has the two MRU_ values, placed between Comm_PathShortening and
// Comm_WindowPos as in the order test. ProgPath, Version and Comp_Content match the defaults.
inline constexpr std::string_view kUserRegChanged = R"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software]

[HKEY_CURRENT_USER\Software\Quillmoor]

[HKEY_CURRENT_USER\Software\Quillmoor\Twinsift Pro]
"ProgPath"="@FOLDER@/bin/twinsift"
"Version"="2.1.0.104"
"Comp_Filename"=dword:00000001
"Comp_Size"=dword:00000000
"Comp_Date"=dword:00000001
"Comp_Content"=dword:00000001
"Comp_FilenameAdv"=hex:03,05,00,00,00,00,00,00,00,78,01
"Comp_SizeAdv"=hex:01,00,00,00,00,00,01,00,00,00
"Comp_DateAdv"=hex:01,0a,00,fd,ff,ff,ff
"Comp_ContentAdv"=hex:01,01,64,00,00,00,00,00,00,00,00,00,00,00,02,00,00,00,00
"Scan_AttribMode"=dword:00000002
"Scan_AttribReadOnly"=dword:00000001
"Scan_AttribHidden"=dword:00000001
"Scan_AttribArchive"=dword:00000001
"Scan_AttribSystem"=dword:00000000
"Scan_SizeMode"=dword:00000001
"Scan_Size1Unit"=dword:00000002
"Scan_Size1"=hex:00,00,30,00,00,00,00,00
"Scan_Size2Unit"=dword:00000003
"Scan_Size2"=hex:00,00,00,c0,01,00,00,00
"Scan_InsideArchives"=dword:00000001
"Scan_DirsN"="/usr\r\n/opt\r\n/data/照片"
"Scan_DirsNStates"="220"
"Scan_DirsS"="/media/disc.twc"
"Scan_DirsSStates"="5"
"Scan_MaskLi"="*.jpg\r\n*.png\r\n"
"Scan_MaskLiStates"="01"
"Scan_MaskEx"="*.\"q\\\r\n"
"Scan_MaskExStates"="1"
"Comm_Language"=dword:00000407
"Comm_NoStatusFilenames"=dword:00000001
"Comm_FindEmptyDirs"=dword:00000000
"Comm_HideExtensions"=dword:00000000
"Comm_ResultFontFace"="DejaVu Sans"
"Comm_ResultFontStyle"=hex:03,0b
"Comm_ColorsResultListBg"=hex:dd,ee,ff,00,00,00,00,20,80,00,00,00,56,34,12,00
"Comm_FilesizeDisplayUnit"=dword:00000002
"Comm_DisplaySecs"=dword:00000001
"Comm_PathShortening"=dword:00000001
"MRU_CbC-Files"="*.tmp\r\n~*\r\n"
"MRU_CbC-Paths"="*/cache/*\r\n"
"Comm_WindowPos"=hex:05,20,03,00,00,58,02,00,00,1e,00,00,00,28,00,00,00
"Comm_ResListCols"=hex:05,04,00,01,02,03,c8,00,0a,00,ff,ff,54,00,4c,00
"Comm_RegFiletypes"=dword:0000000a
)reg";

}  // namespace tw::testing
