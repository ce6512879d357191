/*
 * Supplies the widget factories for the advanced dialogs and the one-way flow between widgets and
 * model. Each Add* helper creates a named child widget and connects its user signal to a callback
 * followed by RefreshAll. RefreshAll then runs the subclass's Refresh and ShowFields, which write
 * the model's states back into the widgets. Number fields are also watched by eventFilter for
 * leaving the field and for step keys. OkClicked asks the subclass to Confirm and, on refusal,
 * puts the focus on the control the model names.
 */
#include "qt/adv_dialog_base.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>

#include "messages/message_catalogue.h"
#include "qt/help_pages.h"
#include "qt/qt_texts.h"
#include "qt/updown_button.h"

namespace tw {

namespace {

// Disabled fields take the button-face colour, enabled ones the window colour.
void PaintField(QWidget* widget, TColorRole colour) {
  // All three colour groups get the same base below, so a disabled field shows the model's colour
  // rather than Qt's own disabled shade.
  QPalette palette = widget->palette();
  const QColor base = colour == TColorRole::clWindow ? palette.color(QPalette::Active, QPalette::Base)
                                                     : palette.color(QPalette::Active, QPalette::Button);
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, QPalette::Base, base);
  widget->setPalette(palette);
}

// Recognises only the four stepping keys; for any other key it returns false and leaves step
// unchanged.
bool StepKeyOf(int key, TStepKey& step) {
  switch (key) {
    case Qt::Key_Up:
      step = TStepKey::Up;
      return true;
    case Qt::Key_Down:
      step = TStepKey::Down;
      return true;
    case Qt::Key_PageUp:
      step = TStepKey::PageUp;
      return true;
    case Qt::Key_PageDown:
      step = TStepKey::PageDown;
      return true;
    default:
      return false;
  }
}

}  // namespace

TAdvDialogBase::TAdvDialogBase(QWidget* parent, const char* name, int helpContext, QString caption)
    : QDialog(parent) {
  setObjectName(name);
  // Stored as a dynamic property so the help handling can find the topic from the dialog.
  setProperty(kHelpContextProperty, helpContext);
  setWindowTitle(caption);
  // A tool window with title and close button only.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
}

QString TAdvDialogBase::Caption(int key, const char* builtIn) { return CatalogueOr(key, builtIn); }

QStringList TAdvDialogBase::Items(int key, const std::vector<std::string>& builtIn) {
  // The catalogue text holds one item per line, with empty lines dropped. With three built-in
  // items, four lines give the first three, while two lines give the built-in list.
  QStringList items = FromCatalogue(Str(key)).split('\n', Qt::SkipEmptyParts);
  if (items.size() >= static_cast<qsizetype>(builtIn.size())) return items.mid(0, static_cast<qsizetype>(builtIn.size()));
  items.clear();
  for (const std::string& item : builtIn) items << QString::fromStdString(item);
  return items;
}

QLabel* TAdvDialogBase::MakeCompareLabel() {
  QLabel* label = AddLabel("lblCompare", Caption(lblCompare, "比较(&C) ..."));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

QBoxLayout* TAdvDialogBase::MakeButtons() {
  auto* ok = new QPushButton(Caption(lblOK, "确定"), this);
  ok->setObjectName("BtnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(Caption(lblCancel, "取消"), this);
  cancel->setObjectName("BtnCancel");
  // A click on OK does not take the focus first: a field's silent check on leaving would
  // otherwise correct a bad number before OK could say what was wrong with it.
  for (QPushButton* button : {ok, cancel}) button->setFocusPolicy(Qt::TabFocus);
  // OK goes through OkClicked; Cancel rejects without asking the model.
  connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

void TAdvDialogBase::OkClicked() {
  if (Confirm()) {
    accept();
    return;
  }
  // The refusing model may have changed states or texts, so the widgets are refreshed before the
  // focus moves.
  RefreshAll();
  const std::string target = FocusTarget();
  if (target.empty()) return;
  auto* widget = findChild<QWidget*>(QString::fromStdString(target));
  if (widget == nullptr) return;
  widget->setFocus(Qt::OtherFocusReason);
  // Selecting the whole text lets the user type over the value the model refused.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

QLineEdit* TAdvDialogBase::AddEdit(QBoxLayout* row, const char* name, std::function<void(const QString&)> edited) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  connect(edit, &QLineEdit::textEdited, this, [this, edited = std::move(edited)](const QString& text) {
    edited(text);
    RefreshAll();
  });
  row->addWidget(edit);
  return edit;
}

QLineEdit* TAdvDialogBase::AddNumberField(QBoxLayout* row, const char* name, const char* spinName, TEdit& field,
                                          int digits, TFieldHooks hooks) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  // For digits 10, the width is that of eleven zeros plus 12 pixels.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 1, '0')) + 12);
  // The dialog watches the edit for focus-out and key presses; see eventFilter.
  edit->installEventFilter(this);
  // Typing only stores the text, with no refresh. The model's hooks run on leaving, on a step key
  // or on a spin click.
  connect(edit, &QLineEdit::textEdited, this, [&field](const QString& text) { field.Text = ToUtf8(text); });
  auto* spin = new TUpDownButton(this);
  spin->setObjectName(spinName);
  spin->setFixedHeight(edit->sizeHint().height());
  // Only the spin hook is captured here; the full hooks are kept in fields_ for eventFilter.
  connect(spin, &TUpDownButton::Stepped, this, [this, spinHook = hooks.Spin](bool up) {
    spinHook(up);
    RefreshAll();
  });
  // Keeps a pointer to the model's TEdit, so field must keep its address while the dialog lives;
  // the subclasses pass members of their own model.
  fields_.push_back({edit, &field, spin, std::move(hooks)});
  auto* pair = new QHBoxLayout;
  pair->setSpacing(0);
  pair->addWidget(edit);
  pair->addWidget(spin);
  row->addLayout(pair);
  return edit;
}

QRadioButton* TAdvDialogBase::AddRadio(const char* name, const QString& caption, std::function<void()> clicked) {
  auto* radio = new QRadioButton(caption, this);
  radio->setObjectName(name);
  // The model checks one radio button of the group and clears the others.
  radio->setAutoExclusive(false);
  connect(radio, &QRadioButton::clicked, this, [this, clicked = std::move(clicked)] {
    clicked();
    RefreshAll();
  });
  return radio;
}

QCheckBox* TAdvDialogBase::AddCheck(const char* name, const QString& caption, std::function<void(bool)> clicked) {
  auto* box = new QCheckBox(caption, this);
  box->setObjectName(name);
  connect(box, &QCheckBox::clicked, this, [this, clicked = std::move(clicked)](bool on) {
    clicked(on);
    RefreshAll();
  });
  return box;
}

QComboBox* TAdvDialogBase::AddCombo(const char* name, const QStringList& items, std::function<void(int)> chosen) {
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->addItems(items);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // activated fires only on a user's choice, not on the setCurrentIndex done in Show, so a refresh
  // does not call back into the model.
  connect(box, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
    chosen(index);
    RefreshAll();
  });
  return box;
}

QLabel* TAdvDialogBase::AddLabel(const char* name, const QString& caption) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  return label;
}

void TAdvDialogBase::Show(QAbstractButton* widget, bool checked, const TControl& control) {
  // Blocks the widget's signals while the model's state is written into it.
  const QSignalBlocker block(widget);
  widget->setChecked(checked);
  widget->setEnabled(control.Enabled);
}

void TAdvDialogBase::Show(QComboBox* widget, const TComboBox& box) {
  const QSignalBlocker block(widget);
  // The index is set only when it differs, so an unchanged box is not touched.
  if (widget->currentIndex() != box.ItemIndex) widget->setCurrentIndex(box.ItemIndex);
  widget->setEnabled(box.Enabled);
  PaintField(widget, box.Color);
}

void TAdvDialogBase::Show(QWidget* widget, const TControl& control) { widget->setEnabled(control.Enabled); }

void TAdvDialogBase::Show(QLineEdit* widget, const TEdit& edit) {
  widget->setEnabled(edit.Enabled);
  PaintField(widget, edit.Color);
}

void TAdvDialogBase::ShowFields() {
  for (const TField& f : fields_) {
    const QString text = FromCatalogue(f.Model->Text);
    // setText only on a change, so the cursor and selection survive a refresh while the user is in
    // the field.
    if (f.Edit->text() != text) f.Edit->setText(text);
    f.Edit->setEnabled(f.Model->Enabled);
    PaintField(f.Edit, f.Model->Color);
  }
}

void TAdvDialogBase::RefreshAll() {
  // Refresh or ShowFields can move focus or fire signals that call RefreshAll again; the flag
  // turns such a nested call into a no-op.
  if (refreshing_) return;
  refreshing_ = true;
  Refresh();
  ShowFields();
  refreshing_ = false;
}

void TAdvDialogBase::PlaceAt(const QWidget& button) {
  // Sizes the dialog first, so frameGeometry gives its final size for placement.
  adjustSize();
  // The button's top right corner in global coordinates.
  const QPoint corner = button.mapToGlobal(QPoint(button.width(), 0));
  const QScreen* screen = button.screen();
  // Without a screen, the area is a 32768-pixel square from the origin.
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  const TScreenPoint at = PlaceAdvDialog({corner.x(), corner.y()}, frameGeometry().width(), frameGeometry().height(),
                                         {area.left(), area.top(), area.width(), area.height()});
  move(at.X, at.Y);
}

bool TAdvDialogBase::eventFilter(QObject* watched, QEvent* event) {
  // Only registered number fields are handled here; all other objects go to QDialog.
  const auto found = std::find_if(fields_.begin(), fields_.end(), [watched](const TField& f) { return f.Edit == watched; });
  if (found == fields_.end()) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // Only leaving the field counts, not a message box or another window taking the focus.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    found->Hooks.Exit();
    RefreshAll();
    // Returns false so the line edit still gets its own focus-out handling.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  TStepKey step = TStepKey::Up;
  // Keys with Ctrl, Alt or Shift, and keys other than the four stepping keys, go on to the line
  // edit unchanged.
  if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) != 0 || !StepKeyOf(key->key(), step)) {
    return false;
  }
  found->Hooks.Key(step);
  RefreshAll();
  // The model may have rewritten the text, so the cursor goes back to its end.
  found->Edit->setCursorPosition(static_cast<int>(found->Edit->text().size()));
  // Consumes the key so the line edit does not also act on it.
  return true;
}

}  // namespace tw
