#pragma once
// The state of the scan options page, kept private: every change goes through an operation
// that announces it (fcFilters for the attribute and size filters, fcMasks for the mask
// lists, fcState for enablings), so no caller has to remember a notice. The mask lists are
// handed out as const references: readers see them as they are, writers go through the
// operations here. The rules that follow from the page's own state alone live here too:
// which inputs a filter mode makes usable, a mask list's remove button, the defaults. What
// asks or tells the person (checking a typed bound, a typed mask) stays in TForm1, which
// writes through these operations.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filters.h"
#include "ui/controls.h"
#include "ui/form_changes.h"
#include "ui/input_checks.h"
#include "ui/mask_list_box.h"

namespace tw {

// The radio buttons of the attribute filter and of the size filter, by their window names.
enum class TScanRadio : uint8_t {
  RBIgnoreAttributes,
  RBExcludeAttributes,
  RBLimitToAttributes,
  RBIgnoreFilesize,
  RBExcludeFilesize,
  RBLimitToFilesize,
};
inline constexpr size_t kScanRadioCount = 6;

// The check boxes of the page, by their window names.
enum class TScanBox : uint8_t {
  CheckBoxReadOnly,
  CheckBoxHidden,
  CheckBoxArchive,
  CheckBoxSystem,
  CBScanArchives,
};
inline constexpr size_t kScanBoxCount = 5;

// The page's box of a window name (for the option table's rows); false when it has none.
bool ScanBoxOfComponent(std::string_view component, TScanBox& box);

// The two bounds of the size filter: ELimitSize1 with ComboBoxLimitSizeUnit1 and SBLimitSize1,
// ELimitSize2 with ComboBoxLimitSizeUnit2 and SBLimitSize2.
enum class TSizeBound : uint8_t { Lower, Upper };

// The two mask lists, by their window names; each has its edit field and its add and remove
// buttons (EditLiMa, ButtonAddLiMa, ButtonRemoveLiMa; EditExMa, ButtonAddExMa, ButtonRemoveExMa).
enum class TMaskListId : uint8_t { CLBoxLiMa, CLBoxExMa };

class TScanOptions {
 public:
  // notifier must outlive this.
  explicit TScanOptions(TFormNotifier& notifier) : notifier_(notifier) {}
  TScanOptions(const TScanOptions&) = delete;
  TScanOptions& operator=(const TScanOptions&) = delete;

  // The values before anything is read: from the rows of the option table.
  void SetDefaults();
  // After a state change: every control usable only while idle, then the dependent rules.
  void ApplyState(bool busy);

  // ---------------- attribute and size filters ----------------
  bool Checked(TScanRadio radio) const { return Radio(radio).Checked; }
  bool Enabled(TScanRadio radio) const { return Radio(radio).Enabled; }
  // Checks radio and unchecks the others of its group; the inputs its group governs follow.
  void Check(TScanRadio radio);

  bool Checked(TScanBox box) const { return Box(box).Checked; }
  bool Enabled(TScanBox box) const { return Box(box).Enabled; }
  void SetChecked(TScanBox box, bool checked);

  // The attribute boxes are usable while the attribute filter is on, the size inputs while
  // the size filter is.
  void ApplyAttributeEnabling();
  void ApplySizeEnabling();

  // The checked radio of the group of first as an index in its group (0 ignore, 1 exclude,
  // 2 limit to); 0 when none is. SelectMode checks the index-th; others are ignored.
  int Mode(TScanRadio first) const;
  void SelectMode(TScanRadio first, int mode);

  const TSizeEdit& ELimitSize(TSizeBound bound) const { return Bound(bound).Edit; }
  const TComboBox& ComboBoxLimitSizeUnit(TSizeBound bound) const { return Bound(bound).Unit; }
  const TButton& SBLimitSize(TSizeBound bound) const { return Bound(bound).Spin; }
  const TSizeEdit& ELimitSize1() const { return ELimitSize(TSizeBound::Lower); }
  const TSizeEdit& ELimitSize2() const { return ELimitSize(TSizeBound::Upper); }
  const TComboBox& ComboBoxLimitSizeUnit1() const { return ComboBoxLimitSizeUnit(TSizeBound::Lower); }
  const TComboBox& ComboBoxLimitSizeUnit2() const { return ComboBoxLimitSizeUnit(TSizeBound::Upper); }
  const TButton& SBLimitSize1() const { return SBLimitSize(TSizeBound::Lower); }
  const TButton& SBLimitSize2() const { return SBLimitSize(TSizeBound::Upper); }
  // What the person typed, not yet read into bytes.
  void SetSizeText(TSizeBound bound, std::string text);
  void SetSizeUnit(TSizeBound bound, int unit);
  // A bound as read from the store: its bytes, the number shown and the unit.
  void SetSizeBound(TSizeBound bound, uint64_t bytes, std::string text, int unit);
  // The unit boxes' captions, by unit; a box keeps its selected unit and units the list
  // does not name.
  void SetSizeUnitNames(const std::vector<std::string>& names);
  // Runs edit on both bounds in place (the input checks read, correct and swap them, and may
  // ask the person meanwhile, when the notices so far are delivered); announced as one.
  template <typename Edit>
  decltype(auto) EditSizeBounds(Edit&& edit) {
    TFormChangeBatch batch(notifier_, fcFilters);
    TBound& lower = Bound(TSizeBound::Lower);
    TBound& upper = Bound(TSizeBound::Upper);
    return edit(lower.Edit, lower.Unit, upper.Edit, upper.Unit);
  }

  // ---------------- mask lists ----------------
  const TMaskListBox& MaskList(TMaskListId id) const { return Masks(id).List; }
  const TEdit& MaskEdit(TMaskListId id) const { return Masks(id).Edit; }
  const TButton& AddMaskButton(TMaskListId id) const { return Masks(id).Add; }
  const TButton& RemoveMaskButton(TMaskListId id) const { return Masks(id).Remove; }
  const TMaskListBox& CLBoxLiMa() const { return MaskList(TMaskListId::CLBoxLiMa); }
  const TMaskListBox& CLBoxExMa() const { return MaskList(TMaskListId::CLBoxExMa); }
  const TEdit& EditLiMa() const { return MaskEdit(TMaskListId::CLBoxLiMa); }
  const TEdit& EditExMa() const { return MaskEdit(TMaskListId::CLBoxExMa); }
  const TButton& ButtonAddLiMa() const { return AddMaskButton(TMaskListId::CLBoxLiMa); }
  const TButton& ButtonAddExMa() const { return AddMaskButton(TMaskListId::CLBoxExMa); }
  const TButton& ButtonRemoveLiMa() const { return RemoveMaskButton(TMaskListId::CLBoxLiMa); }
  const TButton& ButtonRemoveExMa() const { return RemoveMaskButton(TMaskListId::CLBoxExMa); }
  // The list operations of TMaskListBox, announced; while idle each list's remove button is
  // usable while the list holds anything.
  void AddMask(TMaskListId id, std::string_view mask, bool checked);
  void DeleteMask(TMaskListId id, int index);
  void ClearMasks(TMaskListId id);
  void UncheckMasks(TMaskListId id);
  void SetMaskChecked(TMaskListId id, int index, bool checked);
  void SelectMask(TMaskListId id, int index);
  // What the person typed into a list's edit field.
  void SetMaskText(TMaskListId id, std::string text);
  // Asks the view to put the focus into the edit field, with its text selected or the
  // cursor at its end.
  void FocusMaskEdit(TMaskListId id, bool selectAll);
  // The view takes a focus request once: whether there was one and whether to select the
  // text. Not announced: the view asks while it refreshes.
  bool TakeMaskEditFocus(TMaskListId id, bool& selectAll);
  // Runs check on an edit field in place (the input check may point at the field and ask
  // the person meanwhile, when the notices so far are delivered); announced.
  template <typename Check>
  decltype(auto) CheckMaskEdit(TMaskListId id, Check&& check) {
    TFormChangeBatch batch(notifier_, fcMasks);
    return check(Masks(id).Edit);
  }
  void ApplyRemoveEnabling();

  // The filters as values, for a scan request: the attribute bits and mode, the sizes in the
  // bytes the last check read.
  TAttribSelection AttribSelection() const;
  TSizeSelection SizeSelection() const;

 private:
  struct TMasks {
    TMaskListBox List;
    TEdit Edit;
    TButton Add;
    TButton Remove;
  };
  struct TBound {
    TSizeEdit Edit;
    TComboBox Unit;
    TButton Spin;
  };

  const TRadioButton& Radio(TScanRadio radio) const { return radios_[static_cast<size_t>(radio)]; }
  TRadioButton& Radio(TScanRadio radio) { return radios_[static_cast<size_t>(radio)]; }
  const TCheckBox& Box(TScanBox box) const { return boxes_[static_cast<size_t>(box)]; }
  TCheckBox& Box(TScanBox box) { return boxes_[static_cast<size_t>(box)]; }
  const TBound& Bound(TSizeBound bound) const { return bounds_[static_cast<size_t>(bound)]; }
  TBound& Bound(TSizeBound bound) { return bounds_[static_cast<size_t>(bound)]; }
  const TMasks& Masks(TMaskListId id) const { return masks_[static_cast<size_t>(id)]; }
  TMasks& Masks(TMaskListId id) { return masks_[static_cast<size_t>(id)]; }
  static TFormArea AreaOf(TScanBox box);

  TFormNotifier& notifier_;
  std::array<TRadioButton, kScanRadioCount> radios_{};
  std::array<TCheckBox, kScanBoxCount> boxes_{};
  std::array<TBound, 2> bounds_{};
  std::array<TMasks, 2> masks_{};
  bool busy_ = false;
};

}  // namespace tw
