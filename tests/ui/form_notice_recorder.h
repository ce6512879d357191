/*
 * Records each notice the window model sends, together with the thread that delivered it, and
 * renders the model into per-area snapshots that can be compared. TakePicture walks the form and
 * writes every shown field into the text slot of the area that should announce it, keeping the
 * comparison criteria and window settings as whole values. ChangedAreas turns two snapshots into
 * the set of areas that differ, and Covers checks that the union of recorded notices includes that
 * set. A test therefore takes a picture, runs a writer, takes another picture and compares.
 */
#pragma once
// An observer that records the window model's notices, and a picture of the model taken
// area by area: comparing two pictures tells which areas a writer really changed, so a test
// can prove that every change was announced.
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "engine/criteria.h"
#include "ui/form1.h"
#include "ui/form_changes.h"

namespace tw::testing {

// Keeps notices in arrival order, and Clear empties them between cases. The Union of no notices is
// the empty set, and AllOn holds on an empty record.
class TNoticeRecorder : public TFormObserver {
 public:
  struct TNotice {
    TFormChanges What;
    std::thread::id Thread;
  };

  // The thread id is taken at delivery, which lets a test check that notices raised on a worker
  // reach observers on the main thread.
  void FormChanged(TFormChanges what) override { notices_.push_back({what, std::this_thread::get_id()}); }

  const std::vector<TNotice>& Notices() const { return notices_; }
  size_t Count() const { return notices_.size(); }
  void Clear() { notices_.clear(); }
  TFormChanges Union() const {
    TFormChanges all;
    for (const TNotice& notice : notices_) all |= notice.What;
    return all;
  }
  bool AllOn(std::thread::id thread) const {
    for (const TNotice& notice : notices_) {
      if (notice.Thread != thread) return false;
    }
    return true;
  }

 private:
  std::vector<TNotice> notices_;
};

// Every field a view shows, filed under the area that announces it.
struct TFormPicture {
  // Holds one text per area, indexed by BitOf of the area's flag, so each area written must have a
  // single bit below 11.
  std::array<std::string, 11> Texts;  // by bit number of the area
  // These are kept as values and compared with ==, so a change the texts miss still marks
  // fcCompare or fcCommon.
  TNameCriterion Name;
  TSizeCriterion Size;
  TDateCriterion Date;
  TContentCriterion Content;
  TWindowSettings Window;
};

namespace picture_detail {

// Gives the index of the lowest set bit, so an area of value 8 gives 3. It is undefined for zero,
// and an area with several bits would map to its lowest one.
inline int BitOf(TFormArea area) { return __builtin_ctz(static_cast<uint32_t>(area)); }

// Appends each value in a form that keeps neighbours apart. Ints end with a comma, so 1 then 23
// gives "1,23," while 12 then 3 gives "12,3,", and strings end with a separator byte.
struct TWriter {
  std::string& Out;
  void operator()(bool value) { Out += value ? '1' : '0'; }
  void operator()(int value) { Out += std::to_string(value) + ','; }
  void operator()(const std::string& value) { Out += value + '\x1f'; }
  // Only clWindow is told apart; every other role writes the same 'f'.
  void operator()(TColorRole role) { Out += role == TColorRole::clWindow ? 'w' : 'f'; }
  // A control contributes only its Enabled flag.
  void operator()(const TControl& control) { (*this)(control.Enabled); }
  // Each entry writes its text and state, then the list writes its item index and top index.
  void Folders(const TFolderList& list) {
    for (const TFolderEntry& entry : list.Items) {
      (*this)(entry.Text);
      (*this)(static_cast<int>(entry.State));
    }
    (*this)(list.ItemIndex);
    (*this)(list.TopIndex);
    // The closing semicolon keeps two lists written into one text from running together.
    Out += ';';
  }
  void Masks(const TMaskListBox& list) {
    for (const TCheckListLine& line : list.Items) {
      (*this)(line.Text);
      (*this)(line.Checked);
    }
    (*this)(list.ItemIndex);
    Out += ';';
  }
  void Edit(const TEdit& edit) {
    (*this)(edit.Text);
    (*this)(edit.Focused);
    (*this)(edit.Selected);
  }
  void Combo(const TComboBox& box) {
    for (const std::string& item : box.Items) (*this)(item);
    (*this)(box.ItemIndex);
  }
};

}  // namespace picture_detail

// Each block binds a writer to one area's slot, so a field lands in the area whose flag must
// accompany a change to it. The state slot gathers the enabled flags and colours of most controls,
// while their contents go under the area that owns them.
inline TFormPicture TakePicture(TForm1& f) {
  using picture_detail::BitOf;
  using picture_detail::TWriter;
  TFormPicture p;
  {
    TWriter w{p.Texts[BitOf(fcState)]};
    w(static_cast<int>(f.State()));
    for (const TControl* c : std::initializer_list<const TControl*>{
             &f.CLBoxFo, &f.ClBoxFo2, &f.ButtonAddFo, &f.ButtonAddCat, &f.ButtonRemoveFo,
             &f.ScanOptions.CLBoxLiMa(), &f.ScanOptions.CLBoxExMa(), &f.ScanOptions.EditLiMa(),
             &f.ScanOptions.EditExMa(), &f.ScanOptions.ButtonAddLiMa(), &f.ScanOptions.ButtonAddExMa(),
             &f.ScanOptions.ButtonRemoveLiMa(), &f.ScanOptions.ButtonRemoveExMa(), &f.ScanOptions.ELimitSize1(),
             &f.ScanOptions.ELimitSize2(), &f.ScanOptions.ComboBoxLimitSizeUnit1(),
             &f.ScanOptions.ComboBoxLimitSizeUnit2(), &f.ScanOptions.SBLimitSize1(), &f.ScanOptions.SBLimitSize2()}) {
      w(*c);
    }
    for (size_t control = 0; control < kResultControlCount; ++control) {
      w(f.ResultControls.Enabled(static_cast<TResultControl>(control)));
    }
    for (TScanButton button : {TScanButton::ButtonRun, TScanButton::ButtonCancel}) w(f.ScanControl.Enabled(button));
    for (size_t box = 0; box < kCommonBoxCount; ++box) w(f.Common.Enabled(static_cast<TCommonBox>(box)));
    for (size_t combo = 0; combo < kCommonComboCount; ++combo) {
      w(f.Common.Combo(static_cast<TCommonCombo>(combo)).Enabled);
      w(f.Common.Combo(static_cast<TCommonCombo>(combo)).Color);
    }
    for (size_t button = 0; button < kCommonButtonCount; ++button) {
      w(f.Common.ButtonEnabled(static_cast<TCommonButton>(button)));
    }
    for (TCompBox box : kCompBoxes) {
      w(f.Comp.Enabled(box));
      w(f.Comp.ButtonEnabled(box));
      w(f.Comp.Summary(box).Enabled);
      w(f.Comp.Summary(box).Color);
    }
    for (size_t radio = 0; radio < kScanRadioCount; ++radio) w(f.ScanOptions.Enabled(static_cast<TScanRadio>(radio)));
    for (size_t box = 0; box < kScanBoxCount; ++box) w(f.ScanOptions.Enabled(static_cast<TScanBox>(box)));
    for (TColorRole role : {f.CLBoxFo.Color, f.ClBoxFo2.Color, f.ScanOptions.CLBoxLiMa().Color,
                            f.ScanOptions.CLBoxExMa().Color, f.ScanOptions.EditLiMa().Color,
                            f.ScanOptions.EditExMa().Color, f.ScanOptions.ELimitSize1().Color,
                            f.ScanOptions.ELimitSize2().Color, f.ScanOptions.ComboBoxLimitSizeUnit1().Color,
                            f.ScanOptions.ComboBoxLimitSizeUnit2().Color}) {
      w(role);
    }
    w(f.ResultControls.AcceptsDrops());
    w(f.ResultControls.ShowEmptyHint());
    w(f.ResultControls.PopupMenuEnabled());
  }
  // The title is a single string and is stored as is, with no separator.
  p.Texts[BitOf(fcTitle)] = f.ScanControl.Title();
  {
    TWriter w{p.Texts[BitOf(fcPage)]};
    w(f.ScanControl.ActivePage());
    w(f.ScanControl.FocusedControl());
  }
  {
    TWriter w{p.Texts[BitOf(fcStatus)]};
    w(f.ScanControl.LabelStatus());
    w(f.ScanControl.AnimationActive());
    w(f.ScanControl.AnimationTask());
  }
  {
    TWriter w{p.Texts[BitOf(fcProgress)]};
    w(f.ScanControl.ProgressBar1Max());
    w(f.ScanControl.ProgressBar1Position());
    w(f.ScanControl.LabelPercent());
  }
  {
    TWriter w{p.Texts[BitOf(fcCompare)]};
    for (TCompBox box : kCompBoxes) w(f.Comp.Checked(box));
    for (TCompBox box : kCompBoxes) w(f.Comp.Summary(box).Caption);
    // The criteria are kept beside the texts rather than in them, and ChangedAreas compares them
    // separately.
    p.Name = f.Comp.NameCriterion();
    p.Size = f.Comp.SizeCriterion();
    p.Date = f.Comp.DateCriterion();
    p.Content = f.Comp.ContentCriterion();
  }
  {
    TWriter w{p.Texts[BitOf(fcFolders)]};
    w.Folders(f.CLBoxFo);
    w.Folders(f.ClBoxFo2);
    w(f.ScanOptions.Checked(TScanBox::CBScanArchives));
    w(f.FolderStateHint);
  }
  {
    TWriter w{p.Texts[BitOf(fcMasks)]};
    w.Masks(f.ScanOptions.CLBoxLiMa());
    w.Masks(f.ScanOptions.CLBoxExMa());
    w.Edit(f.ScanOptions.EditLiMa());
    w.Edit(f.ScanOptions.EditExMa());
  }
  {
    TWriter w{p.Texts[BitOf(fcFilters)]};
    for (size_t radio = 0; radio < kScanRadioCount; ++radio) w(f.ScanOptions.Checked(static_cast<TScanRadio>(radio)));
    for (TScanBox box : {TScanBox::CheckBoxReadOnly, TScanBox::CheckBoxHidden, TScanBox::CheckBoxArchive,
                         TScanBox::CheckBoxSystem}) {
      w(f.ScanOptions.Checked(box));
    }
    for (const TSizeEdit* edit : {&f.ScanOptions.ELimitSize1(), &f.ScanOptions.ELimitSize2()}) {
      w.Edit(*edit);
      // Bytes is written besides the edit text, so a reparse that alters the byte count while the
      // text stays the same still shows up.
      w(std::to_string(edit->Bytes));
    }
    w.Combo(f.ScanOptions.ComboBoxLimitSizeUnit1());
    w.Combo(f.ScanOptions.ComboBoxLimitSizeUnit2());
  }
  {
    TWriter w{p.Texts[BitOf(fcCommon)]};
    w(f.Common.LanguageInUse());
    for (const TLangFile& file : f.Common.LanguageFiles()) w(file.Caption + file.FileName + std::to_string(file.Id));
    for (size_t box = 0; box < kCommonBoxCount; ++box) w(f.Common.Checked(static_cast<TCommonBox>(box)));
    for (size_t combo = 0; combo < kCommonComboCount; ++combo) {
      w.Combo(f.Common.Combo(static_cast<TCommonCombo>(combo)));
    }
    for (size_t box = 0; box < kColourCombos.size(); ++box) w(static_cast<int>(f.Common.CustomListColour(box)));
    w(f.Common.SettingsExist());
    // The window settings count as part of the common area.
    p.Window = f.WindowSettings;
  }
  {
    TWriter w{p.Texts[BitOf(fcResultPage)]};
    for (TResultControl rb : {TResultControl::RBDupeSets, TResultControl::RBFilename, TResultControl::RBPath,
                              TResultControl::RBSize, TResultControl::RBDate, TResultControl::RBCRC32}) {
      w(f.ResultControls.Checked(rb));
    }
    w(static_cast<int>(f.ResultControls.ScanCriteria()));
  }
  return p;
}

// The areas whose fields differ between two pictures.
inline TFormChanges ChangedAreas(const TFormPicture& before, const TFormPicture& after) {
  // Starts empty, so two identical pictures give no areas.
  TFormChanges changed;
  for (size_t bit = 0; bit < before.Texts.size(); ++bit) {
    // A slot that differs sets that slot's bit; for example, slot 3 gives FromBits(8).
    if (before.Texts[bit] != after.Texts[bit]) changed |= TFormChanges::FromBits(1u << bit);
  }
  if (!(before.Name == after.Name && before.Size == after.Size && before.Date == after.Date &&
        before.Content == after.Content)) {
    changed |= fcCompare;
  }
  if (!(before.Window == after.Window)) changed |= fcCommon;
  return changed;
}

// Whether every area of part is in whole.
inline bool Covers(TFormChanges whole, TFormChanges part) { return (whole.Bits() & part.Bits()) == part.Bits(); }

}  // namespace tw::testing
