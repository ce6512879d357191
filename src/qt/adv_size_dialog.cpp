/*
 * Builds the advanced size comparison dialog and sends every radio click, tolerance edit, spin,
 * step key and unit choice straight to the TFrmAdvSize model, which holds all of the dialog's
 * state. Refresh copies the model's checked and visible states back onto the widgets. The model is
 * built from the same record that Confirm later hands to its OkClick.
 */
#include "qt/adv_size_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"

namespace tw {

TAdvSizeDialog::TAdvSizeDialog(TSizeCriterion& record, QWidget* parent)
    : TAdvDialogBase(parent, "FrmAdvSize", 233, Caption(lblAdvSizeCpt, "高级大小比较选项")), record_(record), model_(record) {
  // m aliases the member model_, and the lambdas below capture that reference rather than a copy,
  // so every callback changes the dialog's own model.
  TFrmAdvSize& m = model_;
  QLabel* compare = MakeCompareLabel();
  rbExactly_ = AddRadio("RBExactly", Caption(lblRBExactly, "完全匹配"), [&m] { m.RBClick(m.RBExactly); });
  rbTolerant_ = AddRadio("RBTolerant", Caption(lblRBTolerant, "容差为"), [&m] { m.RBClick(m.RBTolerant); });
  compare->setBuddy(rbExactly_);
  auto* tolerant = new QHBoxLayout;
  tolerant->addWidget(rbTolerant_);
  AddNumberField(tolerant, "ETolerance", "SBTolerance", m.ETolerance, 10,
                 {[&m] { m.FieldExit(); }, [&m](TStepKey key) { m.FieldKey(key); }, [&m](bool up) { m.FieldSpin(up); }});
  cbToleranceUnit_ = AddCombo("CBToleranceUnit", Items(itmByteUnits, m.CBToleranceUnit.Items), [&m](int i) { m.UnitChange(i); });
  tolerant->addWidget(cbToleranceUnit_);
  tolerant->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(compare);
  layout->addWidget(rbExactly_);
  layout->addLayout(tolerant);
  layout->addSpacing(6);
  layout->addLayout(MakeButtons());
  // The dialog takes its layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Runs only after every member widget above is assigned, because Refresh reads all of them.
  RefreshAll();
}

void TAdvSizeDialog::Refresh() {
  const TFrmAdvSize& m = model_;
  Show(rbExactly_, m.RBExactly.Checked, m.RBExactly);
  Show(rbTolerant_, m.RBTolerant.Checked, m.RBTolerant);
  // No member keeps the spin control, so it is found again by the object name AddNumberField gave
  // it.
  Show(findChild<QWidget*>("SBTolerance"), m.SBTolerance);
  Show(cbToleranceUnit_, m.CBToleranceUnit);
}

}  // namespace tw
