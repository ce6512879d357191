/*
 * Lays out the check-by-criteria dialog and keeps its widgets and the shared TCheckByCriteriaModel
 * in step. Typed text goes into the model on each edit, and again when a field is left, stepped,
 * given a new unit, or when OK is pressed. After every model call that may rewrite a value,
 * ShowSize or ShowDate writes it back to the screen. The checks_ member's ShowField hook lets a
 * check move the focus to the field it names. OK runs the session's validation and closes the
 * dialog only when no field fails.
 */
#include "qt/check_by_criteria_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

QString Text(const std::string& text) { return FromCatalogue(text); }

QCheckBox* CheckBox(QWidget* parent, const char* name, int key, const char* builtIn) {
  auto* box = new QCheckBox(CatalogueOr(key, builtIn), parent);
  box->setObjectName(name);
  return box;
}

QComboBox* MaskBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  // The recent list is the model's: the box never adds what is typed by itself.
  box->setInsertPolicy(QComboBox::NoInsert);
  // The box keeps room for 24 characters whatever the recent entries are, so its width does not
  // jump as the list is refilled.
  box->setMinimumContentsLength(24);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return box;
}

QToolButton* ArrowButton(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  // The two 11-pixel halves stack into one spin control beside the size edit. With NoFocus, a
  // click leaves the focus in the edit, so the edit's FocusOut reread does not run on every click.
  // Auto-repeat keeps stepping while the button is held.
  button->setFixedSize(16, 11);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRepeat(true);
  return button;
}

// Signals are blocked while the list is rebuilt, because clear and setEditText would otherwise
// emit editTextChanged. The handler connected in Build would then write a passing empty text into
// the model before the real one. The edit text is set after the items because clear removes it.
void FillItems(QComboBox* box, const TRecentMasks& masks, const std::string& text) {
  box->blockSignals(true);
  box->clear();
  for (const std::string& item : masks.Items()) box->addItem(Text(item));
  box->setEditText(Text(text));
  box->blockSignals(false);
}

}  // namespace

// ShowField is wired before Build and Load, so any check run afterwards can move the focus. Load
// must follow Build because it writes into the widgets Build creates.
TFrmCheckByCriteria::TFrmCheckByCriteria(TFormCheckByCriteria& session, QWidget* parent)
    : QDialog(parent), session_(session), model_(session.Model()) {
  setObjectName("FrmCheckByCriteria");
  setProperty("helpContext", kHelpContext);
  setWindowTitle(CatalogueOr(lblByCriteriaCpt, "勾选 / 不选 以标准"));
  checks_.ShowField = [this](TCriteriaField field) { PointAt(field); };
  Build();
  Load();
}

// Builds one size bound from three parts: a right-aligned edit, two stacked arrow buttons and a
// unit box. The pointers are stored in size1_ or size2_ according to field. The edit gets this
// dialog as its event filter, so focus loss and step keys reach eventFilter.
QWidget* TFrmCheckByCriteria::MakeSizeRow(TCriteriaField field, const char* edit, const char* unit,
                                          const char* spin) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  TSizeWidgets& widgets = field == TCriteriaField::Size2 ? size2_ : size1_;
  widgets.Edit = new QLineEdit(row);
  widgets.Edit->setObjectName(edit);
  // The edit is wide enough for thirteen digit widths plus 12 pixels of frame.
  widgets.Edit->setMaximumWidth(fontMetrics().horizontalAdvance("0000000000000") + 12);
  widgets.Edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  widgets.Edit->installEventFilter(this);
  auto* spinButtons = new QWidget(row);
  spinButtons->setObjectName(spin);
  auto* spinLayout = new QVBoxLayout(spinButtons);
  spinLayout->setContentsMargins(0, 0, 0, 0);
  spinLayout->setSpacing(0);
  widgets.Up = ArrowButton(spinButtons, QString(spin) + "Up", Qt::UpArrow);
  widgets.Down = ArrowButton(spinButtons, QString(spin) + "Down", Qt::DownArrow);
  spinLayout->addWidget(widgets.Up);
  spinLayout->addWidget(widgets.Down);
  widgets.Unit = new QComboBox(row);
  widgets.Unit->setObjectName(unit);
  // The unit box's indexes follow the order of the model's UnitNames, because ShowSize sets the
  // current index straight from TSizeField::Unit.
  for (const std::string& name : model_.UnitNames) widgets.Unit->addItem(Text(name));
  layout->addWidget(widgets.Edit, 1);
  layout->addWidget(spinButtons);
  layout->addWidget(widgets.Unit);

  // The arrow buttons step by 10, like PageUp and PageDown. The Up and Down keys step by 1 (see
  // eventFilter).
  connect(widgets.Up, &QToolButton::clicked, this, [this, field] { StepSize(field, true, 10); });
  connect(widgets.Down, &QToolButton::clicked, this, [this, field] { StepSize(field, false, 10); });
  // activated and textEdited fire only on user action, not on the setCurrentIndex or setText calls
  // in ShowSize. Showing a model value therefore never loops back into the model.
  connect(widgets.Unit, &QComboBox::activated, this, [this, field](int index) { UnitChanged(field, index); });
  connect(widgets.Edit, &QLineEdit::textEdited, this,
          [this, field](const QString& text) { model_.Size(field).Text = ToUtf8(text); });
  return row;
}

// Creates every widget, lays them out in a mode row, a bold heading, a four-row criteria grid and
// a button row, and only then connects the signals.
void TFrmCheckByCriteria::Build() {
  rbCheck_ = new QRadioButton(CatalogueOr(lblRBCheck, "勾选"), this);
  rbCheck_->setObjectName("RBCheck");
  rbUncheck_ = new QRadioButton(CatalogueOr(lblRBUncheck, "不选"), this);
  rbUncheck_->setObjectName("RBUncheck");
  cbSelectedOnly_ = CheckBox(this, "CBSelectedOnly", lblCBSelectedOnly, "仅当前所选");
  auto* mode = new QHBoxLayout;
  mode->addWidget(rbCheck_);
  mode->addSpacing(12);
  mode->addWidget(rbUncheck_);
  mode->addStretch(1);
  mode->addWidget(cbSelectedOnly_);

  auto* criteriaLabel = new QLabel(CatalogueOr(lblCriteria, "标准(&C)..."), this);
  criteriaLabel->setObjectName("lblCriteria");
  QFont bold = criteriaLabel->font();
  bold.setBold(true);
  criteriaLabel->setFont(bold);

  cbFilename_ = CheckBox(this, "CBFilename", lblCBFilenameMask, "文件名匹配掩码:");
  cbPath_ = CheckBox(this, "CBPath", lblCBPathMask, "路径匹配掩码:");
  cbDate_ = CheckBox(this, "CBDate", lblCBDateRange, "日期范围从");
  cbSize_ = CheckBox(this, "CBSize", lblCBSizeRange, "大小范围从");
  criteriaLabel->setBuddy(cbFilename_);
  maskFilename_ = MaskBox(this, "EMaskFilename");
  maskPath_ = MaskBox(this, "EMaskPath");
  date1_ = new QLineEdit(this);
  date1_->setObjectName("EDate1");
  date2_ = new QLineEdit(this);
  date2_->setObjectName("EDate2");
  // Both date edits get the event filter, so leaving one rereads its date through DateLeft.
  for (QLineEdit* date : {date1_, date2_}) {
    date->setMinimumWidth(fontMetrics().horizontalAdvance("0000-00-00 00:00:00") + 16);
    date->installEventFilter(this);
  }
  lblDateTo_ = new QLabel(CatalogueOr(lblTo, "到"), this);
  lblDateTo_->setObjectName("lblDateTo");
  lblSizeTo_ = new QLabel(CatalogueOr(lblTo, "到"), this);
  lblSizeTo_->setObjectName("lblSizeTo");
  QWidget* size1 = MakeSizeRow(TCriteriaField::Size1, "ESize1", "CBSize1Unit", "SBSize1");
  QWidget* size2 = MakeSizeRow(TCriteriaField::Size2, "ESize2", "CBSize2Unit", "SBSize2");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  // Columns 1 and 3 share the spare width equally, so the from and to fields of a range are the
  // same size. The mask boxes span columns 1 to 3.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->addWidget(cbFilename_, 0, 0);
  grid->addWidget(maskFilename_, 0, 1, 1, 3);
  grid->addWidget(cbPath_, 1, 0);
  grid->addWidget(maskPath_, 1, 1, 1, 3);
  grid->addWidget(cbDate_, 2, 0);
  grid->addWidget(date1_, 2, 1);
  grid->addWidget(lblDateTo_, 2, 2, Qt::AlignCenter);
  grid->addWidget(date2_, 2, 3);
  grid->addWidget(cbSize_, 3, 0);
  grid->addWidget(size1, 3, 1);
  grid->addWidget(lblSizeTo_, 3, 2, Qt::AlignCenter);
  grid->addWidget(size2, 3, 3);

  ok_ = new QPushButton(CatalogueOr(lblOK, "确定"), this);
  ok_->setObjectName("ButtonOK");
  // Enter in any field presses OK, which goes through validation instead of closing directly.
  ok_->setDefault(true);
  auto* cancel = new QPushButton(CatalogueOr(lblCancel, "取消"), this);
  cancel->setObjectName("ButtonCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(mode);
  layout->addSpacing(6);
  layout->addWidget(criteriaLabel);
  layout->addLayout(grid);
  layout->addSpacing(10);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Only rbCheck_ is connected. The two radio buttons share a parent and are therefore
  // auto-exclusive, so every switch toggles rbCheck_ and one flag in the model is enough.
  connect(rbCheck_, &QRadioButton::toggled, this, [this](bool on) { model_.Check = on; });
  connect(cbSelectedOnly_, &QCheckBox::toggled, this, [this](bool on) { model_.SelectedOnly = on; });
  // Each criteria check box is paired with its bit in the model's criterion set.
  const std::pair<QCheckBox*, uint8_t> criteria[] = {
      {cbFilename_, ccNameMask}, {cbPath_, ccPathMask}, {cbDate_, ccDateRange}, {cbSize_, ccSizeRange}};
  for (const auto& [box, bit] : criteria) {
    // clicked rather than toggled, so the setChecked calls in Load do not call SetCriterion. bit
    // is captured by an init-capture because a structured binding cannot be captured directly
    // here.
    connect(box, &QCheckBox::clicked, this, [this, bit = bit](bool on) { CriterionClicked(bit, on); });
  }
  connect(maskFilename_, &QComboBox::editTextChanged, this,
          [this](const QString& text) { model_.NameMaskText = ToUtf8(text); });
  connect(maskPath_, &QComboBox::editTextChanged, this,
          [this](const QString& text) { model_.PathMaskText = ToUtf8(text); });
  connect(date1_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.Date1.Text = ToUtf8(text); });
  connect(date2_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.Date2.Text = ToUtf8(text); });
  // OK goes through OkClicked rather than accept, so a failed check can keep the dialog open.
  connect(ok_, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Picks the radio button from the model's Check flag. Setting rbUncheck_ makes rbCheck_ emit
// toggled(false), which writes the same value back. RefreshEnabling runs last so the enabled
// states match the criteria just shown.
void TFrmCheckByCriteria::Load() {
  (model_.Check ? rbCheck_ : rbUncheck_)->setChecked(true);
  cbSelectedOnly_->setChecked(model_.SelectedOnly);
  cbFilename_->setChecked(model_.HasCriterion(ccNameMask));
  cbPath_->setChecked(model_.HasCriterion(ccPathMask));
  cbDate_->setChecked(model_.HasCriterion(ccDateRange));
  cbSize_->setChecked(model_.HasCriterion(ccSizeRange));
  FillItems(maskFilename_, model_.NameMasks, model_.NameMaskText);
  FillItems(maskPath_, model_.PathMasks, model_.PathMaskText);
  for (TCriteriaField field : {TCriteriaField::Size1, TCriteriaField::Size2}) ShowSize(field);
  for (TCriteriaField field : {TCriteriaField::Date1, TCriteriaField::Date2}) ShowDate(field);
  RefreshEnabling();
}

// Maps a field named by a check to the widget that should take the focus. A value outside the
// switch gives nullptr, which PointAt ignores.
QWidget* TFrmCheckByCriteria::FieldWidget(TCriteriaField field) const {
  switch (field) {
    case TCriteriaField::NameMask:
      return maskFilename_;
    case TCriteriaField::PathMask:
      return maskPath_;
    case TCriteriaField::Size1:
    case TCriteriaField::Size2:
      return Size(field).Edit;
    case TCriteriaField::Date1:
    case TCriteriaField::Date2:
      return DateEdit(field);
  }
  return nullptr;
}

// The model's criterion set changes first, so RefreshEnabling, including OK's enabled state, reads
// the new set.
void TFrmCheckByCriteria::CriterionClicked(uint8_t bit, bool on) {
  model_.SetCriterion(bit, on);
  RefreshEnabling();
}

// Every enabled state comes from the model: SelectedOnlyEnabled, the four criterion bits and
// OkEnabled. Nothing is read back from the widgets.
void TFrmCheckByCriteria::RefreshEnabling() {
  cbSelectedOnly_->setEnabled(model_.SelectedOnlyEnabled);
  maskFilename_->setEnabled(model_.HasCriterion(ccNameMask));
  maskPath_->setEnabled(model_.HasCriterion(ccPathMask));
  const bool dates = model_.HasCriterion(ccDateRange);
  // The casts give the initializer list a single element type.
  for (QWidget* widget : {static_cast<QWidget*>(date1_), static_cast<QWidget*>(date2_), static_cast<QWidget*>(lblDateTo_)}) {
    widget->setEnabled(dates);
  }
  const bool sizes = model_.HasCriterion(ccSizeRange);
  for (const TSizeWidgets* size : {&size1_, &size2_}) {
    for (QWidget* widget : {static_cast<QWidget*>(size->Edit), static_cast<QWidget*>(size->Unit),
                            static_cast<QWidget*>(size->Up), static_cast<QWidget*>(size->Down)}) {
      widget->setEnabled(sizes);
    }
  }
  lblSizeTo_->setEnabled(sizes);
  ok_->setEnabled(model_.OkEnabled());
}

// The text is replaced only when it differs, because setText would move the cursor of an edit the
// user is still in.
void TFrmCheckByCriteria::ShowSize(TCriteriaField field) {
  const TSizeField& value = model_.Size(field);
  const TSizeWidgets& widgets = Size(field);
  const QString text = Text(value.Text);
  if (widgets.Edit->text() != text) widgets.Edit->setText(text);
  widgets.Unit->setCurrentIndex(value.Unit);
}

void TFrmCheckByCriteria::ShowDate(TCriteriaField field) {
  const QString text = Text(model_.Date(field).Text);
  if (DateEdit(field)->text() != text) DateEdit(field)->setText(text);
}

// Reads every field fresh, so validation sees exactly what is on screen even when no edit signal
// has run since the last Show call.
void TFrmCheckByCriteria::TakeTexts() {
  model_.NameMaskText = ToUtf8(maskFilename_->currentText());
  model_.PathMaskText = ToUtf8(maskPath_->currentText());
  for (TCriteriaField field : {TCriteriaField::Size1, TCriteriaField::Size2}) {
    model_.Size(field).Text = ToUtf8(Size(field).Edit->text());
  }
  for (TCriteriaField field : {TCriteriaField::Date1, TCriteriaField::Date2}) {
    model_.Date(field).Text = ToUtf8(DateEdit(field)->text());
  }
}

// On focus loss, the typed text goes to the model, ReReadSize checks it with checks_ and may
// rewrite it, and the result is shown again.
void TFrmCheckByCriteria::SizeLeft(TCriteriaField field) {
  model_.Size(field).Text = ToUtf8(Size(field).Edit->text());
  model_.ReReadSize(field, checks_);
  ShowSize(field);
}

void TFrmCheckByCriteria::DateLeft(TCriteriaField field) {
  model_.Date(field).Text = ToUtf8(DateEdit(field)->text());
  model_.ReReadDate(field, checks_);
  ShowDate(field);
}

// The text is taken first, so the step starts from what is typed. Afterwards the cursor goes to
// the end of the edit with nothing selected.
void TFrmCheckByCriteria::StepSize(TCriteriaField field, bool up, uint64_t units) {
  model_.Size(field).Text = ToUtf8(Size(field).Edit->text());
  model_.StepSize(field, up, units, checks_);
  ShowSize(field);
  Size(field).Edit->end(false);
}

// The unit change also takes the current text first, so the model converts the value as typed
// rather than the last one it saw.
void TFrmCheckByCriteria::UnitChanged(TCriteriaField field, int unit) {
  model_.Size(field).Text = ToUtf8(Size(field).Edit->text());
  model_.SetSizeUnit(field, unit, checks_);
  ShowSize(field);
}

// Used by the ShowField hook and after a failed OK. The whole text is selected so that typing
// replaces the rejected value. For an editable combo box, the selection is made on its inner line
// edit.
void TFrmCheckByCriteria::PointAt(TCriteriaField field) {
  QWidget* widget = FieldWidget(field);
  if (widget == nullptr) return;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
  if (auto* box = qobject_cast<QComboBox*>(widget); box != nullptr && box->lineEdit() != nullptr) {
    box->lineEdit()->selectAll();
  }
}

void TFrmCheckByCriteria::OkClicked() {
  TakeTexts();
  // Validate returns the field that failed, or nothing when all checks pass.
  const std::optional<TCriteriaField> failed = session_.Validate(checks_);
  // A check may have rewritten a text, swapped the bounds or taken a unit's largest number.
  for (TCriteriaField field : {TCriteriaField::Size1, TCriteriaField::Size2}) ShowSize(field);
  for (TCriteriaField field : {TCriteriaField::Date1, TCriteriaField::Date2}) ShowDate(field);
  // On failure the dialog stays open with the focus and selection on that field.
  if (failed) {
    PointAt(*failed);
    return;
  }
  accept();
}

// First works out whether the watched object is one of the size or date edits, then acts on the
// event type.
bool TFrmCheckByCriteria::eventFilter(QObject* watched, QEvent* event) {
  const auto sizeField = [this, watched]() -> std::optional<TCriteriaField> {
    if (watched == size1_.Edit) return TCriteriaField::Size1;
    if (watched == size2_.Edit) return TCriteriaField::Size2;
    return std::nullopt;
  }();
  const auto dateField = [this, watched]() -> std::optional<TCriteriaField> {
    if (watched == date1_) return TCriteriaField::Date1;
    if (watched == date2_) return TCriteriaField::Date2;
    return std::nullopt;
  }();
  // Focus loss rereads the field, but returns false so the edit still receives the event and ends
  // its editing state.
  if (event->type() == QEvent::FocusOut) {
    if (sizeField) SizeLeft(*sizeField);
    if (dateField) DateLeft(*dateField);
    return false;
  }
  // Only the size edits take keys. Date edits and all other events pass through untouched.
  if (event->type() != QEvent::KeyPress || !sizeField) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Presses with Ctrl, Alt or Shift are left to the edit's own handling.
  if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) != 0) return false;
  // Up and Down step by 1, PageUp and PageDown by 10. Returning true keeps the edit from also
  // acting on the key.
  switch (key->key()) {
    case Qt::Key_Up:
      StepSize(*sizeField, true, 1);
      return true;
    case Qt::Key_Down:
      StepSize(*sizeField, false, 1);
      return true;
    case Qt::Key_PageUp:
      StepSize(*sizeField, true, 10);
      return true;
    case Qt::Key_PageDown:
      StepSize(*sizeField, false, 10);
      return true;
    default:
      return false;
  }
}

}  // namespace tw
