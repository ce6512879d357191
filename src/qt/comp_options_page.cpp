/*
 * Builds the comparison options page as a grid with one row per criterion: a bold check box, a
 * summary label and an advanced button. Check box clicks go straight to form_.Comp.SetChecked.
 * Button clicks, and left clicks on an enabled summary, go through OpenDialog and RunDialog to the
 * criterion's dialog. The page observes TForm1 and redraws every row from form_.Comp in Refresh
 * whenever a compare or state notice arrives.
 */
#include "qt/comp_options_page.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/form1.h"
#include "qt/adv_content_dialog.h"
#include "qt/adv_date_dialog.h"
#include "qt/adv_filename_dialog.h"
#include "qt/adv_size_dialog.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// Indexed by the row number i in the constructor, in the same order as kCompBoxes.
constexpr const char* kCaptions[kCompBoxCount] = {"文件名", "大小", "日期", "内容"};

// A string_view need not end in a terminator, so its data and size are passed explicitly.
QString ObjectName(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The dialog edits a copy; OK hands it to the model, which rewrites the summary.
template <typename Dialog, typename Record>
void Run(TCompOptions& comp, const Record& inUse, QWidget* parent, const QWidget& button) {
  Record record = inUse;
  Dialog dialog(record, parent);
  dialog.PlaceAt(button);
  if (dialog.exec() == QDialog::Accepted) comp.SetCriterion(record);
}

}  // namespace

TCompOptionsPage::TCompOptionsPage(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("PnlCompOptions");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(12);
  // Row i is also the index that OpenDialog and RunDialog take, so kCompBoxes must list the
  // criteria in the order ccName, ccSize, ccDate, ccContent.
  for (int i = 0; i < 4; ++i) {
    TBlock& block = blocks_[static_cast<size_t>(i)];
    block.Criterion = kCompBoxes[static_cast<size_t>(i)];
    const TCompNames& names = CompNames(block.Criterion);
    block.BoxWidget = new QCheckBox(QString::fromUtf8(kCaptions[i]), this);
    block.BoxWidget->setObjectName(ObjectName(names.Box));
    QFont bold = block.BoxWidget->font();
    bold.setBold(true);
    block.BoxWidget->setFont(bold);
    block.ButtonWidget = new QPushButton(QString::fromUtf8("高级..."), this);
    block.ButtonWidget->setObjectName(ObjectName(names.Button));
    block.SummaryWidget = new QLabel(this);
    block.SummaryWidget->setObjectName(ObjectName(names.Summary));
    block.SummaryWidget->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    block.SummaryWidget->setMargin(3);
    block.SummaryWidget->setAutoFillBackground(true);
    // The Ignored width keeps a long summary from widening the grid, and the minimum height
    // matches the button so each row lines up.
    block.SummaryWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    block.SummaryWidget->setMinimumHeight(block.ButtonWidget->sizeHint().height());
    // The filter lets eventFilter turn a click on the summary into a click on its advanced button.
    block.SummaryWidget->installEventFilter(this);
    grid->addWidget(block.BoxWidget, i, 0);
    grid->addWidget(block.SummaryWidget, i, 1);
    grid->addWidget(block.ButtonWidget, i, 2);
    // clicked is not emitted by setChecked, so Refresh setting the box does not call back into the
    // model.
    connect(block.BoxWidget, &QCheckBox::clicked, this,
            [this, criterion = block.Criterion](bool on) { form_.Comp.SetChecked(criterion, on); });
    connect(block.ButtonWidget, &QPushButton::clicked, this, [this, i] { OpenDialog(i); });
  }
  grid->setColumnStretch(1, 1);
  // Attaching only after every widget exists matters because FormChanged calls Refresh, which
  // dereferences each block's widgets.
  observer_ = form_.Attach(*this);
  Refresh();
}

QWidget* TCompOptionsPage::Install(QWidget* optionPage, TForm1& form) {
  auto* content = new TCompOptionsPage(form, optionPage);
  // Below the title bar, above the stretch that fills the rest of the page.
  if (auto* layout = qobject_cast<QBoxLayout*>(optionPage->layout())) layout->insertWidget(1, content);
  return optionPage;
}

void TCompOptionsPage::FormChanged(TFormChanges what) {
  // Other notices leave the page untouched.
  if (what.Has(fcCompare) || what.Has(fcState)) Refresh();
}

void TCompOptionsPage::Refresh() {
  const TCompOptions& comp = form_.Comp;
  for (TBlock& block : blocks_) {
    const TLabel& label = comp.Summary(block.Criterion);
    block.BoxWidget->setChecked(comp.Checked(block.Criterion));
    block.BoxWidget->setEnabled(comp.Enabled(block.Criterion));
    block.ButtonWidget->setEnabled(comp.ButtonEnabled(block.Criterion));
    const QString summary = FromCatalogue(label.Caption);
    if (block.SummaryWidget->text() != summary) block.SummaryWidget->setText(summary);
    block.SummaryWidget->setToolTip(summary);
    block.SummaryWidget->setEnabled(label.Enabled);
    QPalette palette = block.SummaryWidget->palette();
    // The label fills its background from the Window role, so the Base or Button colour is copied
    // into Window for all three groups; a disabled summary keeps the same fill.
    const bool window = label.Color == TColorRole::clWindow;
    const QColor fill = palette.color(QPalette::Active, window ? QPalette::Base : QPalette::Button);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, QPalette::Window, fill);
    block.SummaryWidget->setPalette(palette);
    block.SummaryWidget->setCursor(label.Enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

void TCompOptionsPage::OpenDialog(int criterion) {
  // Out-of-range values return here before indexing blocks_; for example, 4 or -1 does nothing.
  if (criterion < ccName || criterion > ccContent) return;
  const TBlock& block = blocks_[static_cast<size_t>(criterion)];
  // Checked again because a summary click reaches this point without the button having been
  // pressed.
  if (!form_.Comp.ButtonEnabled(block.Criterion)) return;
  RunDialog(criterion, *block.ButtonWidget);
}

void TCompOptionsPage::RunDialog(int criterion, const QWidget& button) {
  TCompOptions& comp = form_.Comp;
  switch (criterion) {
    case ccName:
      Run<TAdvFilenameDialog>(comp, comp.NameCriterion(), this, button);
      return;
    case ccSize:
      Run<TAdvSizeDialog>(comp, comp.SizeCriterion(), this, button);
      return;
    case ccDate:
      Run<TAdvDateDialog>(comp, comp.DateCriterion(), this, button);
      return;
    // Only ccContent arrives here, since OpenDialog has already bounded criterion to 0..3.
    default:
      Run<TAdvContentDialog>(comp, comp.ContentCriterion(), this, button);
      return;
  }
}

bool TCompOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release counts; every other event goes on to the base filter.
  if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
    return QWidget::eventFilter(watched, event);
  }
  for (size_t i = 0; i < blocks_.size(); ++i) {
    // A click on an enabled summary is a click on its advanced button.
    if (watched == blocks_[i].SummaryWidget && form_.Comp.Summary(blocks_[i].Criterion).Enabled) {
      OpenDialog(static_cast<int>(i));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tw
