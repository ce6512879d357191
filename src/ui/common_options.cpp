#include "ui/common_options.h"

#include <algorithm>
#include <string_view>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/user_interface.h"
#include "results/result_list.h"
#include "ui/form1.h"
#include "ui/reg_filetypes.h"
#include "ui/result_rows.h"
#include "ui/settings.h"

namespace tw {

namespace {

// Colours of the fixed entries 2..19 (0x00BBGGRR); entry 0 is the default marker and
// entry 1 the box's custom colour.
constexpr int32_t kNamedColours[kColourEntryCount - 2] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0,
    0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xC0C0C0, 0x808080, 0xFFFFFF,
};

// The restart question is the program's own fixed text: it must be readable whatever
// language file is loaded, since it leads back to the built-in texts.
constexpr std::string_view kRestartText =
    "中文是内建在程序中的.要加载它, Twinsift 必须重启. \r\n确保设置都保存到注册表里了(通用选项标签),\r\n"
    "否则重启后默认设置会被加载.要重启 Twinsift 吗?";
constexpr std::string_view kRestartCaption = "信息";
constexpr uint32_t kYesNoInformation = 0x44;  // Yes and No buttons, information icon

bool ValidBox(int box) { return box >= 0 && box < 4; }

bool ValidEntry(const TForm1& form, int index) {
  return index >= 0 && index < static_cast<int>(form.Common.LanguageFiles().size());
}

// The load button follows the selection: enabled for a language other than the stored one.
void EnableLoadButton(TForm1& form) {
  const int index = form.Common.Combo(TCommonCombo::CBLanguage).ItemIndex;
  form.Common.SetButtonEnabled(TCommonButton::btnLoadLang,
                               !form.Busy() && ValidEntry(form, index) &&
                                   form.Common.LanguageFiles()[static_cast<size_t>(index)].Id !=
                                       form.WindowSettings.LanguageId);
}

}  // namespace

// ---------------------------------------------------------------- language

void FillLanguageBox(TForm1& form, const TLanguageChoice& choice) {
  // WindowSettings is announced with the page.
  TFormChangeBatch batch(form.Notifier(), fcCommon);
  form.Common.SetLanguageFiles(choice.Entries, static_cast<int>(choice.Index));
  const int index = form.Common.LanguageInUse();
  form.WindowSettings.LanguageId = index < 0 ? 0 : form.Common.LanguageFiles()[static_cast<size_t>(index)].Id;
  // The chosen language's file was loaded before the window existed; its unit names go into
  // the boxes that were filled with the built-in ones.
  form.FillSizeLimitUnitBoxes();
  EnableLoadButton(form);
}

void CBLanguageChange(TForm1& form, int index) {
  if (!ValidEntry(form, index)) return;
  TFormChangeBatch batch(form.Notifier());
  form.Common.SetComboIndex(TCommonCombo::CBLanguage, index);
  EnableLoadButton(form);
}

TLoadLangResult BtnLoadLangClick(TForm1& form, const std::string& dataFolder, const TOpenWebPage& openWebPage) {
  TLoadLangResult result;
  const int index = form.Common.Combo(TCommonCombo::CBLanguage).ItemIndex;
  if (!ValidEntry(form, index)) return result;
  const TLangFile entry = form.Common.LanguageFiles()[static_cast<size_t>(index)];
  if (entry.Id == form.WindowSettings.LanguageId) return result;

  // WindowSettings is announced with the page.
  TFormChangeBatch batch(form.Notifier(), fcCommon);
  if (entry.FileName.empty()) {
    // Unloading a language means starting again: nobody at the desk, nothing happens.
    const bool ask = !IsUnattended() && form.UI().CanAsk();
    if (!ask || form.UI().MessageBox(std::string(kRestartText), std::string(kRestartCaption), kYesNoInformation, 0) != idYes) {
      return result;
    }
    form.WindowSettings.LanguageId = 0;
    form.Common.SetLanguageInUse(index);
    form.Common.SetButtonEnabled(TCommonButton::btnLoadLang, false);
    result.Outcome = TLoadLangOutcome::Restart;
    result.RestartArguments = {"-lang", "zh", "-page", std::to_string(form.ScanControl.ActivePage() + 1)};
    return result;
  }

  std::string folder = dataFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  switch (LoadLanguageFile(folder + entry.FileName, &result.File, openWebPage)) {
    case TLangLoad::Loaded:
      result.Outcome = TLoadLangOutcome::Loaded;
      break;
    case TLangLoad::Cancelled:
    case TLangLoad::DownloadPage:
      result.Outcome = TLoadLangOutcome::Kept;
      break;
    case TLangLoad::Refused:
      // A damaged file changes nothing: the language in use stays the stored one, and the
      // button stays ready for another try.
      result.Outcome = TLoadLangOutcome::Refused;
      return result;
  }
  // The user chose this language; after the build question it is the one kept even when
  // its file was not read now, so the next start asks again.
  form.WindowSettings.LanguageId = entry.Id;
  form.Common.SetLanguageInUse(index);
  form.Common.SetButtonEnabled(TCommonButton::btnLoadLang, false);
  if (result.Outcome == TLoadLangOutcome::Loaded) RebuildCatalogueTexts(form);
  return result;
}

void RebuildCatalogueTexts(TForm1& form) {
  TFormChangeBatch batch(form.Notifier(), fcAllAreas);
  FillColourBoxes(form);
  FillSizeUnitBox(form);
  form.FillSizeLimitUnitBoxes();
  form.Comp.WriteSummaries();
  if (!form.Busy()) {
    form.ShowStatusLine(form.ResultList().Count() > 0 ? CheckedCountText(form.ResultList()) : Str(strIdle));
  }
}

// ---------------------------------------------------------------- colours

int32_t ColourEntryValue(const TForm1& form, int box, int entry) {
  if (entry == ceDefault || !ValidBox(box) || entry < 0 || entry >= kColourEntryCount) return kDefaultListColour;
  if (entry == ceCustom) return form.Common.CustomListColour(static_cast<size_t>(box));
  return kNamedColours[entry - 2];
}

void FillColourBoxes(TForm1& form) {
  TFormChangeBatch batch(form.Notifier());
  std::vector<std::string> items;
  for (int key = sclDefault; key <= sclWhite; ++key) items.push_back(Str(key));
  for (TCommonCombo combo : kColourCombos) form.Common.SetComboItems(combo, items);
  for (int box = 0; box < 4; ++box) SetColourBox(form, box, form.WindowSettings.ListColours[static_cast<size_t>(box)]);
}

void SetColourBox(TForm1& form, int box, int32_t colour) {
  if (!ValidBox(box)) return;
  // WindowSettings is announced with the page.
  TFormChangeBatch batch(form.Notifier(), fcCommon);
  const TCommonCombo combo = kColourCombos[static_cast<size_t>(box)];
  form.WindowSettings.ListColours[static_cast<size_t>(box)] = colour;
  for (int entry = 0; entry < kColourEntryCount; ++entry) {
    if (ColourEntryValue(form, box, entry) == colour) {
      form.Common.SetComboIndex(combo, entry);
      return;
    }
  }
  form.Common.SetCustomListColour(static_cast<size_t>(box), colour);
  form.Common.SetComboIndex(combo, ceCustom);
}

void CBListColourChange(TForm1& form, int box, int entry) {
  if (!ValidBox(box) || entry < 0 || entry >= kColourEntryCount || entry == ceCustom) return;
  // WindowSettings is announced with the page.
  TFormChangeBatch batch(form.Notifier(), fcCommon);
  form.Common.SetComboIndex(kColourCombos[static_cast<size_t>(box)], entry);
  form.WindowSettings.ListColours[static_cast<size_t>(box)] = ColourEntryValue(form, box, entry);
}

void CustomColourChosen(TForm1& form, int box, std::optional<int32_t> colour) {
  if (!ValidBox(box)) return;
  TFormChangeBatch batch(form.Notifier());
  if (colour) {
    SetColourBox(form, box, *colour & 0x00FFFFFF);
    return;
  }
  SetColourBox(form, box, form.WindowSettings.ListColours[static_cast<size_t>(box)]);
}

// ---------------------------------------------------------------- other display options

void FillSizeUnitBox(TForm1& form) {
  TFormChangeBatch batch(form.Notifier());
  const int index = form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex;
  const bool loaded = form.WindowSettings.LanguageId != 0;
  static constexpr const char* kBuiltInUnits[kUnitNameCount] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  std::vector<std::string> items;
  for (int unit = 0; unit < kUnitNameCount; ++unit) {
    items.emplace_back(loaded ? LongUnitName(unit) : kBuiltInUnits[unit]);
  }
  items.push_back(Str(lblBestFittingUnit));
  const bool kept = index >= 0 && index < static_cast<int>(items.size());
  form.Common.SetComboItems(TCommonCombo::CBFilesizeDisplayUnit, std::move(items));
  form.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, kept ? index : kBestFittingUnitIndex);
}

void CBFilesizeDisplayUnitChange(TForm1& form, int index) {
  const TComboBox& box = form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit);
  if (index < 0 || index >= static_cast<int>(box.Items.size())) return;
  form.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, index);
}

void SetCommonCheckBox(TForm1& form, TCommonBox box, bool checked) {
  // The mark and what follows from it reach the window as one notice.
  TFormChangeBatch batch(form.Notifier());
  form.Common.SetChecked(box, checked);
  switch (box) {
    case TCommonBox::CheckBoxStatus:
      form.CheckBoxStatusClick();
      break;
    case TCommonBox::CheckBoxSaveReg:
      if (form.Settings() != nullptr) {
        form.Settings()->CheckBoxSaveRegClick();
      } else {
        ApplySaveRegBox(form);
      }
      break;
    case TCommonBox::CBRegFiletypes:
      CBRegFiletypesClick(form);
      break;
    default:
      break;
  }
}

bool SetCommonCheckBox(TForm1& form, std::string_view name, bool checked) {
  const TOptionRow* row = OptionRowOfComponent(name);
  if (row == nullptr || row->Box < 0) return false;
  SetCommonCheckBox(form, row->CommonBox(), checked);
  return true;
}

void SetResultFont(TForm1& form, const std::string& name, int size, uint8_t style) {
  form.WindowSettings.ResultFont = TFontSettings{name, static_cast<uint8_t>(style & 0x0F), std::clamp(size, 1, 127)};
  form.Notifier().Changed(fcCommon);
}

// ---------------------------------------------------------------- the result list's pop-up menu

void PopBgColorsClick(TForm1& form, int focusedRow) {
  static constexpr const char* kBoxNames[4] = {"CBListLight", "CBListLightChecked", "CBListDark", "CBListDarkChecked"};
  int colourClass = 0;
  {
    // A scan may be adding sets while the menu is open.
    TResultList& list = form.ResultList();
    const TResultList::TLockScope lock(list);
    if (focusedRow >= 0 && focusedRow < list.Count()) colourClass = ColourClass(list.Item(focusedRow)->Flags);
  }
  form.ScanControl.PointAt(pgCommonOptions, kBoxNames[colourClass]);
}

TResultFontTrial::TResultFontTrial(TForm1& form) : form_(form), before_(form.WindowSettings.ResultFont) {}

void TResultFontTrial::Apply(const std::string& name, int size, uint8_t style) const {
  SetResultFont(form_, name, size, style);
}

void TResultFontTrial::Cancel() const {
  if (form_.WindowSettings.ResultFont == before_) return;
  form_.WindowSettings.ResultFont = before_;
  form_.Notifier().Changed(fcCommon);
}

// ---------------------------------------------------------------- settings storage

void ButtonDelRegClick(TForm1& form) {
  if (form.Settings() == nullptr || !form.Common.ButtonEnabled(TCommonButton::ButtonDelReg)) return;
  form.Settings()->ButtonDelRegClick();
}

}  // namespace tw
