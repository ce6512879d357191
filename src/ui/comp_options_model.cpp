/*
 * Holds the four comparison criteria, each a block of check box, button and summary label with its
 * criterion record behind it. Changes are announced as fcCompare for marks, records and summaries
 * and as fcState for enablings. kNames ties each TCompBox to component names that look up option
 * rows for default marks and usable states. A block's button and summary are usable only while its
 * box is checked and its record's row allows the current state; busy_ keeps that state for
 * SetChecked, which has no busy argument. Setting a record rewrites its summary, so the label
 * follows the record.
 */
#include "ui/comp_options_model.h"

#include <algorithm>
#include <string>

#include "ui/criteria_summaries.h"
#include "ui/option_table.h"

namespace tw {

namespace {

// Ordered as TCompBox, since CompNames indexes it by the enum's value.
constexpr TCompNames kNames[kCompBoxCount] = {
    {"CBFilename", "BtnFilename", "lblFilename", "NameCriterion"},
    {"CBSize", "BtnSize", "lblSize", "SizeCriterion"},
    {"CBDate", "BtnDate", "lblDate", "DateCriterion"},
    {"CBContent", "BtnContent", "lblContent", "ContentCriterion"},
};

// Every criterion's box and record has its row; a missing one would be a table fault that
// leaves the control unusable rather than a crash.
bool UsableIn(std::string_view component, bool busy) {
  const TOptionRow* row = OptionRowOfComponent(component);
  return row != nullptr && (row->EnabledIn & (busy ? osBusy : osIdle)) != 0;
}

}  // namespace

const TCompNames& CompNames(TCompBox box) { return kNames[static_cast<size_t>(box)]; }

// Linear search over the four box names; any other name gives nullopt.
std::optional<TCompBox> CompBoxOfComponent(std::string_view component) {
  for (TCompBox box : kCompBoxes) {
    if (CompNames(box).Box == component) return box;
  }
  return std::nullopt;
}

bool TCompOptions::AnyChecked() const {
  return std::any_of(kCompBoxes.begin(), kCompBoxes.end(), [this](TCompBox box) { return Checked(box); });
}

void TCompOptions::SetChecked(TCompBox box, bool checked) {
  // Taken before the write: setting the same mark again sends only fcState, and only if the
  // dependency moved an enabling, or nothing at all.
  const bool changed = Block(box).Box.Checked != checked;
  Block(box).Box.Checked = checked;
  const bool moved = ApplyDependency(box);
  TFormChanges what;
  if (changed) what |= fcCompare;
  if (moved) what |= fcState;
  if (!what.Empty()) notifier_.Changed(what);
}

template <typename Record>
void TCompOptions::SetRecord(Record& stored, const Record& record, TCompBox box) {
  const bool changed = !(stored == record);
  stored = record;
  // WriteSummary is on the left of || so the label is rewritten even when the record is equal; a
  // notice goes out if either the text or the record changed.
  if (WriteSummary(box) || changed) notifier_.Changed(fcCompare);
}

void TCompOptions::SetCriterion(const TNameCriterion& record) { SetRecord(name_, record, TCompBox::CBFilename); }
void TCompOptions::SetCriterion(const TSizeCriterion& record) { SetRecord(size_, record, TCompBox::CBSize); }
void TCompOptions::SetCriterion(const TDateCriterion& record) { SetRecord(date_, record, TCompBox::CBDate); }
void TCompOptions::SetCriterion(const TContentCriterion& record) { SetRecord(content_, record, TCompBox::CBContent); }

void TCompOptions::SetDefaults() {
  TFormChangeBatch batch(notifier_);
  for (TCompBox box : kCompBoxes) {
    const TOptionRow* row = OptionRowOfComponent(CompNames(box).Box);
    // A box without a row is left unchecked.
    SetChecked(box, row != nullptr && row->Default != 0);
  }
}

void TCompOptions::ResetCriteria() {
  // Each default record replaces the stored one and rewrites its summary; the batch joins the up
  // to four notices.
  TFormChangeBatch batch(notifier_);
  SetCriterion(TNameCriterion());
  SetCriterion(TSizeCriterion());
  SetCriterion(TDateCriterion());
  SetCriterion(TContentCriterion());
}

void TCompOptions::ApplyState(bool busy) {
  TFormChangeBatch batch(notifier_, fcState);
  // Stored before ApplyDependency reads it, so later SetChecked calls use the same state.
  busy_ = busy;
  for (TCompBox box : kCompBoxes) {
    Block(box).Box.Enabled = UsableIn(CompNames(box).Box, busy);
    ApplyDependency(box);
  }
}

void TCompOptions::WriteSummaries() {
  bool changed = false;
  // WriteSummary is on the left of || so every box is rewritten even after an earlier one changed.
  for (TCompBox box : kCompBoxes) changed = WriteSummary(box) || changed;
  if (changed) notifier_.Changed(fcCompare);
}

bool TCompOptions::ApplyDependency(TCompBox box) {
  TBlock& block = Block(box);
  // Example: a checked box whose Record row allows only the idle state turns its button and
  // summary off while busy.
  const bool on = block.Box.Checked && UsableIn(CompNames(box).Record, busy_);
  const TColorRole colour = on ? TColorRole::clWindow : TColorRole::clBtnFace;
  // All three values are compared before the writes, so SetChecked can tell whether fcState is
  // due.
  const bool moved = block.Button.Enabled != on || block.Summary.Enabled != on || block.Summary.Color != colour;
  block.Button.Enabled = on;
  block.Summary.Enabled = on;
  block.Summary.Color = colour;
  return moved;
}

std::string TCompOptions::SummaryText(TCompBox box) const {
  switch (box) {
    case TCompBox::CBFilename:
      return NameCriterionSummary(name_);
    case TCompBox::CBSize:
      return SizeCriterionSummary(size_);
    case TCompBox::CBDate:
      return DateCriterionSummary(date_);
    case TCompBox::CBContent:
      return ContentCriterionSummary(content_);
  }
  // Reached only for a value outside the four enumerators, giving an empty summary.
  return {};
}

bool TCompOptions::WriteSummary(TCompBox box) {
  std::string text = SummaryText(box);
  std::string& caption = Block(box).Summary.Caption;
  if (caption == text) return false;
  caption = std::move(text);
  return true;
}

}  // namespace tw
