/*
 * Builds the advanced file name comparison dialog. It compares the complete name, characters N to
 * N, the first or last characters, or the characters before or after an occurrence of a text,
 * optionally ignoring case. Widget callbacks feed the TFrmAdvFilename model, and the base
 * refreshes the widgets from it. The occurrence edit is not a number field, so Refresh copies its
 * text back itself.
 */
#include "qt/adv_filename_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "qt/qt_texts.h"
#include "qt/updown_button.h"

namespace tw {

TAdvFilenameDialog::TAdvFilenameDialog(TNameCriterion& record, QWidget* parent)
    : TAdvDialogBase(parent, "FrmAdvFilename", 231, Caption(lblAdvFilenameCpt, "高级文件名比较选项")),
      record_(record),
      model_(record) {
  TFrmAdvFilename& m = model_;
  QLabel* compare = MakeCompareLabel();
  rbComplete_ = AddRadio("RBComplete", Caption(lblCompleteName, "完整文件名"), [&m] { m.RBClick(m.RBComplete); });
  rbNToN_ = AddRadio("RBNToN", Caption(lblRBCharsNToN, "字符"), [&m] { m.RBClick(m.RBNToN); });
  rbFirstLast_ = AddRadio("RBFirstLast", Caption(lblRBFirstLastChars, "其"), [&m] { m.RBClick(m.RBFirstLast); });
  rbOcc_ = AddRadio("RBOcc", Caption(lblRBCharsOcc, "所有字符"), [&m] { m.RBClick(m.RBOcc); });
  compare->setBuddy(rbComplete_);

  // Binds one character field's exit, key and spin hooks to the model's handlers for that same
  // field; all three number fields use it.
  auto charField = [&m](TIntEdit& field) {
    return TFieldHooks{[&m, &field] { m.FieldExit(field); }, [&m, &field](TStepKey key) { m.FieldKey(field, key); },
                       [&m, &field](bool up) { m.FieldSpin(field, up); }};
  };
  auto* nToN = new QHBoxLayout;
  nToN->addWidget(rbNToN_);
  // Four digits wide; the edit is sized for five zeros plus a margin.
  AddNumberField(nToN, "ECharsN1", "SBCharsN1", m.ECharsN1, 4, charField(m.ECharsN1));
  lblNToN_ = AddLabel("lblNToN", Caption(lblTo, "到"));
  nToN->addWidget(lblNToN_);
  AddNumberField(nToN, "ECharsN2", "SBCharsN2", m.ECharsN2, 4, charField(m.ECharsN2));
  nToN->addStretch(1);

  const QStringList firstLast = Items(itmFirstLast, m.CBFirstLast.Items);
  auto* first = new QHBoxLayout;
  first->addWidget(rbFirstLast_);
  // The first/last box only stores the chosen index in the model.
  cbFirstLast_ = AddCombo("CBFirstLast", firstLast, [&m](int i) { m.CBFirstLast.ItemIndex = i; });
  first->addWidget(cbFirstLast_);
  AddNumberField(first, "EFirstLast", "SBFirstLast", m.EFirstLast, 4, charField(m.EFirstLast));
  lblFirstLast_ = AddLabel("lblFirstLast", Caption(lblChars, "字符"));
  first->addWidget(lblFirstLast_);
  first->addStretch(1);

  auto* occ = new QHBoxLayout;
  occ->addWidget(rbOcc_);
  cbOccBeforeAfter_ = AddCombo("CBOccBeforeAfter", Items(itmBeforeAfter, m.CBOccBeforeAfter.Items),
                               [&m](int i) { m.CBOccBeforeAfter.ItemIndex = i; });
  occ->addWidget(cbOccBeforeAfter_);
  lblOcc1_ = AddLabel("lblOcc1", Caption(lblOcc1, "于"));
  occ->addWidget(lblOcc1_);
  cbOccFirstLast_ = AddCombo("CBOccFirstLast", Items(itmFirstLast, m.CBOccFirstLast.Items),
                             [&m](int i) { m.CBOccFirstLast.ItemIndex = i; });
  occ->addWidget(cbOccFirstLast_);
  lblOcc2_ = AddLabel("lblOcc2", Caption(lblOcc2, "出现的"));
  occ->addWidget(lblOcc2_);
  // The occurrence text goes through the model's EOccChange rather than straight into the field,
  // and the base refreshes after it.
  eOcc_ = AddEdit(occ, "EOcc", [&m](const QString& text) { m.EOccChange(ToUtf8(text)); });
  // Sized for about two wide characters.
  eOcc_->setMaximumWidth(eOcc_->fontMetrics().horizontalAdvance("WW") + 12);
  eOcc_->setAlignment(Qt::AlignCenter);
  occ->addStretch(1);

  // Ignoring case goes through the model's own click handler, not a plain assignment.
  cbIgnoreCase_ = AddCheck("CBIgnoreCase", Caption(lblCBIgnoreCase, "忽略大小写"), [&m](bool on) { m.CBIgnoreCaseClick(on); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(compare);
  layout->addWidget(rbComplete_);
  layout->addLayout(nToN);
  layout->addLayout(first);
  layout->addLayout(occ);
  layout->addSpacing(6);
  layout->addWidget(cbIgnoreCase_);
  layout->addSpacing(6);
  layout->addLayout(MakeButtons());
  layout->setSizeConstraint(QLayout::SetFixedSize);
  RefreshAll();
}

void TAdvFilenameDialog::Refresh() {
  const TFrmAdvFilename& m = model_;
  Show(rbComplete_, m.RBComplete.Checked, m.RBComplete);
  Show(rbNToN_, m.RBNToN.Checked, m.RBNToN);
  Show(rbFirstLast_, m.RBFirstLast.Checked, m.RBFirstLast);
  Show(rbOcc_, m.RBOcc.Checked, m.RBOcc);
  // Spin buttons are found by the names given to AddNumberField.
  Show(findChild<QWidget*>("SBCharsN1"), m.SBCharsN1);
  Show(findChild<QWidget*>("SBCharsN2"), m.SBCharsN2);
  Show(findChild<QWidget*>("SBFirstLast"), m.SBFirstLast);
  Show(lblNToN_, m.lblNToN);
  Show(lblFirstLast_, m.lblFirstLast);
  Show(lblOcc1_, m.lblOcc1);
  Show(lblOcc2_, m.lblOcc2);
  Show(cbFirstLast_, m.CBFirstLast);
  Show(cbOccBeforeAfter_, m.CBOccBeforeAfter);
  Show(cbOccFirstLast_, m.CBOccFirstLast);
  // EOcc was made with AddEdit, so ShowFields does not cover it. The text is set only when it
  // differs, so the cursor stays put while the user types.
  const QString occ = FromCatalogue(m.EOcc.Text);
  if (eOcc_->text() != occ) eOcc_->setText(occ);
  Show(eOcc_, m.EOcc);
  Show(cbIgnoreCase_, m.CBIgnoreCase.Checked, m.CBIgnoreCase);
}

}  // namespace tw
