/*
 * Holds the option table as one constexpr array and answers lookups into it. Lookups by control
 * window name or stored value name use a linear search that returns the earliest matching row.
 * Lookups by common-page check box use an index built at compile time. OptionRows hands the rows
 * out in table order, which is the order the values are written.
 */
#include "ui/option_table.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

using K = TOptionKind;
using G = TCommonGroup;
constexpr TRegDataType kDword = TRegDataType::rdDword;
constexpr TRegDataType kBinary = TRegDataType::rdBinary;
constexpr TRegDataType kString = TRegDataType::rdString;

// TOptionRow keeps Box and EnabledBy as int, with -1 for none, so the enumerator is converted to
// fit there.
constexpr int Common(TCommonBox box) { return static_cast<int>(box); }

// Stored values in the order they are written; the check boxes kept inside another value or
// not at all follow that value.
constexpr TOptionRow kRows[] = {
    // comparison options page
    {"CBFilename", "Comp_Filename", K::Box, kDword, 0, 0, "lblCBFilename", "文件名", osIdle},
    {"CBSize", "Comp_Size", K::Box, kDword, 0, 1, "lblCBSize", "大小", osIdle},
    {"CBDate", "Comp_Date", K::Box, kDword, 0, 0, "lblCBDate", "日期", osIdle},
    {"CBContent", "Comp_Content", K::Box, kDword, 0, 1, "lblCBContent", "内容", osIdle},
    {"NameCriterion", "Comp_FilenameAdv", K::Record, kBinary, 11, kNoDefault, "", "", osIdle},
    {"SizeCriterion", "Comp_SizeAdv", K::Record, kBinary, 10, kNoDefault, "", "", osIdle},
    {"DateCriterion", "Comp_DateAdv", K::Record, kBinary, 7, kNoDefault, "", "", osIdle},
    {"ContentCriterion", "Comp_ContentAdv", K::Record, kBinary, 19, kNoDefault, "", "", osIdle},
    // scan options page
    {"RBIgnoreAttributes", "Scan_AttribMode", K::Number, kDword, 0, 1, "lblRBIgnore", "忽略", osIdle},
    {"CheckBoxReadOnly", "Scan_AttribReadOnly", K::Box, kDword, 0, 0, "lblCBReadOnly", "只读", osIdle},
    {"CheckBoxHidden", "Scan_AttribHidden", K::Box, kDword, 0, 0, "lblCBHidden", "隐藏", osIdle},
    {"CheckBoxArchive", "Scan_AttribArchive", K::Box, kDword, 0, 0, "lblCBArchive", "存档", osIdle},
    {"CheckBoxSystem", "Scan_AttribSystem", K::Box, kDword, 0, 1, "lblCBSystem", "系统", osIdle},
    {"RBIgnoreFilesize", "Scan_SizeMode", K::Number, kDword, 0, 0, "lblRBIgnore", "忽略", osIdle},
    {"ComboBoxLimitSizeUnit1", "Scan_Size1Unit", K::Number, kDword, 0, 1, "", "", osIdle},
    {"ELimitSize1", "Scan_Size1", K::Record, kBinary, 8, 0, "", "", osIdle},
    {"ComboBoxLimitSizeUnit2", "Scan_Size2Unit", K::Number, kDword, 0, 1, "", "", osIdle},
    {"ELimitSize2", "Scan_Size2", K::Record, kBinary, 8, 0, "", "", osIdle},
    {"CBScanArchives", "Scan_InsideArchives", K::Box, kDword, 0, 0, "lblCBScanArchives", "扫描 *.zip 压缩包", osIdle},
    {"CLBoxFo", "Scan_DirsN", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CLBoxFo", "Scan_DirsNStates", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"ClBoxFo2", "Scan_DirsS", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"ClBoxFo2", "Scan_DirsSStates", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CLBoxLiMa", "Scan_MaskLi", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CLBoxLiMa", "Scan_MaskLiStates", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CLBoxExMa", "Scan_MaskEx", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CLBoxExMa", "Scan_MaskExStates", K::List, kString, 0, kNoDefault, "", "", osIdle},
    // common options page
    {"CBLanguage", "Comm_Language", K::Number, kDword, 0, kNoDefault, "lblLanguage", "语言", osIdle},
    {"CheckBoxStatus", "Comm_NoStatusFilenames", K::Box, kDword, 0, 0, "lblCBDisableStatus",
     "减少详细状态显示 (快一点点)", osAlways, Common(TCommonBox::CheckBoxStatus), -1, G::Misc},
    {"CBFindEmptyDirs", "Comm_FindEmptyDirs", K::Box, kDword, 0, 1, "lblCBFindEmptyDirs", "删除文件后查找空目录",
     osIdle, Common(TCommonBox::CBFindEmptyDirs), -1, G::Misc},
    {"CBHideExtensions", "Comm_HideExtensions", K::Box, kDword, 0, 1, "lblCBHideExtensions", "重命名时隐藏扩展名",
     osIdle, Common(TCommonBox::CBHideExtensions), -1, G::Misc},
    {"BtnResultFont", "Comm_ResultFontFace", K::Text, kString, 0, kNoDefault, "", "", osIdle},
    {"BtnResultFont", "Comm_ResultFontStyle", K::Record, kBinary, 2, kNoDefault, "", "", osIdle},
    {"CBListLight", "Comm_ColorsResultListBg", K::Record, kBinary, 16, kNoDefault, "", "", osAlways},
    {"CBFilesizeDisplayUnit", "Comm_FilesizeDisplayUnit", K::Number, kDword, 0, 7, "lblFileSizeDisplayUnit",
     "文件大小显示为 ...", osAlways},
    {"CBDisplaySecs", "Comm_DisplaySecs", K::Box, kDword, 0, 0, "lblCBDisplaySeconds", "文件时间显示秒", osAlways,
     Common(TCommonBox::CBDisplaySecs), -1, G::Display},
    {"CBAltPathShortening", "Comm_PathShortening", K::Box, kDword, 0, 0, "lblCBAltPathShortening", "显示短路径",
     osAlways, Common(TCommonBox::CBAltPathShortening), -1, G::Display},
    {"", "MRU_CbC-Files", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"", "MRU_CbC-Paths", K::List, kString, 0, kNoDefault, "", "", osIdle},
    {"CheckBoxSaveReg", "", K::BoxNotStored, kDword, 0, 0, "lblCBSaveOptions", "保存设置到注册表", osIdle,
     Common(TCommonBox::CheckBoxSaveReg), -1, G::Storage},
    {"", "Comm_WindowPos", K::Record, kBinary, 17, kNoDefault, "", "", osIdle},
    {"CBSaveWindowPos", "Comm_WindowPos", K::BoxInValue, kBinary, 0, 0, "lblCBSaveWindowPos",
     "同时保存窗口位置和大小", osIdle, Common(TCommonBox::CBSaveWindowPos), Common(TCommonBox::CheckBoxSaveReg),
     G::StorageSub, true},
    {"", "Comm_ResListCols", K::Record, kBinary, 16, kNoDefault, "", "", osIdle},
    {"CBSaveResultListColumns", "Comm_ResListCols", K::BoxInValue, kBinary, 0, 0, "lblCBSaveResultListColumns",
     "同时保存结果列表的列宽和顺序", osIdle, Common(TCommonBox::CBSaveResultListColumns),
     Common(TCommonBox::CheckBoxSaveReg), G::StorageSub, true},
    {"", "Comm_RegFiletypes", K::Flags, kDword, 0, 7, "", "", osIdle},
    // Checked by default where the user may register file types (TSettingsContext).
    {"CBRegFiletypes", "Comm_RegFiletypes", K::BoxInValue, kDword, 0, kNoDefault, "lblCBRegFileTypes",
     "注册文件类型", osIdle, Common(TCommonBox::CBRegFiletypes), Common(TCommonBox::CheckBoxSaveReg), G::StorageSub,
     true},
};

// Maps each TCommonBox to the index of the row whose Box names it, and -1 where no row does; if
// two rows named the same box, the later one would win.
constexpr std::array<int, kCommonBoxCount> CommonBoxIndex() {
  std::array<int, kCommonBoxCount> index{};
  for (int& i : index) i = -1;
  // Rows with Box -1 are not on the common options page and are left out.
  for (size_t row = 0; row < std::size(kRows); ++row) {
    if (kRows[row].Box >= 0) index[static_cast<size_t>(kRows[row].Box)] = static_cast<int>(row);
  }
  return index;
}

// Evaluated at compile time, so CommonBoxRow costs one array lookup.
constexpr std::array<int, kCommonBoxCount> kCommonBoxRow = CommonBoxIndex();

// Every box of the page has exactly one row.
constexpr bool EveryCommonBoxHasARow() {
  // Checks every entry, so a TCommonBox added to the enum and to kCommonBoxCount without a row
  // makes the static_assert below stop the build.
  for (int row : kCommonBoxRow) {
    if (row < 0) return false;
  }
  return true;
}
static_assert(EveryCommonBoxHasARow());

}  // namespace

std::span<const TOptionRow> OptionRows() { return kRows; }

const TOptionRow* OptionRowOfComponent(std::string_view component) {
  // Several rows share a component: CLBoxFo covers a list's texts and its states, and
  // BtnResultFont covers face and style. The first one, Scan_DirsN or Comm_ResultFontFace, is
  // returned. An empty name finds the first row without a control.
  const auto* found = std::find_if(std::begin(kRows), std::end(kRows),
                                   [&](const TOptionRow& row) { return row.Component == component; });
  return found == std::end(kRows) ? nullptr : found;
}

const TOptionRow* OptionRowOfValue(std::string_view valueName) {
  const auto* found = std::find_if(std::begin(kRows), std::end(kRows), [&](const TOptionRow& row) {
    // BoxInValue and BoxNotStored rows are skipped, so "Comm_WindowPos" finds the Record row and
    // "Comm_RegFiletypes" the Flags row, never the check box riding on them. An empty name finds
    // nothing.
    return row.Stored() && row.ValueName == valueName;
  });
  return found == std::end(kRows) ? nullptr : found;
}

// box must be one of the enumerators, below kCommonBoxCount; the static_assert guarantees that its
// entry is a real row index.
const TOptionRow& CommonBoxRow(TCommonBox box) { return kRows[kCommonBoxRow[static_cast<size_t>(box)]]; }

}  // namespace tw
