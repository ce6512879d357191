#pragma once
// The state of the comparison options page, kept private: per criterion its check box
// (CBFilename, CBSize, CBDate, CBContent), its advanced button (BtnFilename..), its summary
// label (lblFilename..) and the stored record the advanced dialog edits (NameCriterion..).
// Every change goes through a setter that announces it (fcCompare for marks, records and
// summaries, fcState for enablings), and what follows from it without asking anybody (the
// button and the summary usable while the box is checked, the summary's text from the
// record) follows inside the setter.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/criteria.h"
#include "ui/controls.h"
#include "ui/form_changes.h"

namespace tw {

// The criteria by the window names of their check boxes; the button, the summary and the
// record of a criterion are reached by the same value.
enum class TCompBox : uint8_t { CBFilename, CBSize, CBDate, CBContent };
inline constexpr size_t kCompBoxCount = 4;
inline constexpr std::array<TCompBox, kCompBoxCount> kCompBoxes{TCompBox::CBFilename, TCompBox::CBSize,
                                                                TCompBox::CBDate, TCompBox::CBContent};

// The window names of a criterion's controls and of its record's option row.
struct TCompNames {
  std::string_view Box;
  std::string_view Button;
  std::string_view Summary;
  std::string_view Record;
};
const TCompNames& CompNames(TCompBox box);
// The criterion whose check box has this window name.
std::optional<TCompBox> CompBoxOfComponent(std::string_view component);

class TCompOptions {
 public:
  // notifier must outlive this. The boxes start unchecked and the records at their defaults;
  // SetDefaults and WriteSummaries give them what a new window shows.
  explicit TCompOptions(TFormNotifier& notifier) : notifier_(notifier) {}
  TCompOptions(const TCompOptions&) = delete;
  TCompOptions& operator=(const TCompOptions&) = delete;

  bool Checked(TCompBox box) const { return Block(box).Box.Checked; }
  bool Enabled(TCompBox box) const { return Block(box).Box.Enabled; }
  bool ButtonEnabled(TCompBox box) const { return Block(box).Button.Enabled; }
  // Caption, Enabled and Color of lblFilename..
  const TLabel& Summary(TCompBox box) const { return Block(box).Summary; }
  // At least one criterion is checked: a scan compares something.
  bool AnyChecked() const;

  const TNameCriterion& NameCriterion() const { return name_; }
  const TSizeCriterion& SizeCriterion() const { return size_; }
  const TDateCriterion& DateCriterion() const { return date_; }
  const TContentCriterion& ContentCriterion() const { return content_; }

  // The mark, and with it the button and the summary.
  void SetChecked(TCompBox box, bool checked);
  // A record and its summary.
  void SetCriterion(const TNameCriterion& record);
  void SetCriterion(const TSizeCriterion& record);
  void SetCriterion(const TDateCriterion& record);
  void SetCriterion(const TContentCriterion& record);

  // Each box as its option row's default.
  void SetDefaults();
  // Every record back to its default, before a store is read.
  void ResetCriteria();
  // After a state change: each box usable in the states its row names; each button and
  // summary while its box is checked and its record's row allows the state.
  void ApplyState(bool busy);
  // The four summaries again, from the records in the catalogue's words: after another
  // language came into use.
  void WriteSummaries();

 private:
  struct TBlock {
    TCheckBox Box;
    TButton Button;
    TLabel Summary;
  };
  const TBlock& Block(TCompBox box) const { return blocks_[static_cast<size_t>(box)]; }
  TBlock& Block(TCompBox box) { return blocks_[static_cast<size_t>(box)]; }
  // The button and the summary follow the box and the state; true when they moved.
  bool ApplyDependency(TCompBox box);
  std::string SummaryText(TCompBox box) const;
  // The summary's caption from its record; true when it changed.
  bool WriteSummary(TCompBox box);
  template <typename Record>
  void SetRecord(Record& stored, const Record& record, TCompBox box);

  TFormNotifier& notifier_;
  std::array<TBlock, kCompBoxCount> blocks_{};
  bool busy_ = false;
  TNameCriterion name_;
  TSizeCriterion size_;
  TDateCriterion date_;
  TContentCriterion content_;
};

}  // namespace tw
