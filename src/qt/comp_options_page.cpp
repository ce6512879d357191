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

struct TBlockNames {
  const char* Box;
  const char* Caption;
  const char* Button;
  const char* Summary;
};
constexpr TBlockNames kBlocks[] = {
    {"CBFilename", "文件名", "BtnFilename", "lblFilename"},
    {"CBSize", "大小", "BtnSize", "lblSize"},
    {"CBDate", "日期", "BtnDate", "lblDate"},
    {"CBContent", "内容", "BtnContent", "lblContent"},
};

template <typename Dialog, typename Record>
bool Run(Record& record, QWidget* parent, const QWidget& button) {
  Dialog dialog(record, parent);
  dialog.PlaceAt(button);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

TCompOptionsPage::TCompOptionsPage(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("PnlCompOptions");
  blocks_ = {TBlock{&form_.CBFilename, &form_.BtnFilename, &form_.lblFilename, nullptr, nullptr, nullptr},
             TBlock{&form_.CBSize, &form_.BtnSize, &form_.lblSize, nullptr, nullptr, nullptr},
             TBlock{&form_.CBDate, &form_.BtnDate, &form_.lblDate, nullptr, nullptr, nullptr},
             TBlock{&form_.CBContent, &form_.BtnContent, &form_.lblContent, nullptr, nullptr, nullptr}};
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(12);
  for (int i = 0; i < 4; ++i) {
    TBlock& block = blocks_[static_cast<size_t>(i)];
    const TBlockNames& names = kBlocks[i];
    block.BoxWidget = new QCheckBox(QString::fromUtf8(names.Caption), this);
    block.BoxWidget->setObjectName(names.Box);
    QFont bold = block.BoxWidget->font();
    bold.setBold(true);
    block.BoxWidget->setFont(bold);
    block.ButtonWidget = new QPushButton(QString::fromUtf8("高级..."), this);
    block.ButtonWidget->setObjectName(names.Button);
    block.SummaryWidget = new QLabel(this);
    block.SummaryWidget->setObjectName(names.Summary);
    block.SummaryWidget->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    block.SummaryWidget->setMargin(3);
    block.SummaryWidget->setAutoFillBackground(true);
    block.SummaryWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    block.SummaryWidget->setMinimumHeight(block.ButtonWidget->sizeHint().height());
    block.SummaryWidget->installEventFilter(this);
    grid->addWidget(block.BoxWidget, i, 0);
    grid->addWidget(block.SummaryWidget, i, 1);
    grid->addWidget(block.ButtonWidget, i, 2);
    connect(block.BoxWidget, &QCheckBox::clicked, this, [this, i](bool on) {
      TBlock& b = blocks_[static_cast<size_t>(i)];
      b.Box->Checked = on;
      form_.CBCompClick(*b.Box);
    });
    connect(block.ButtonWidget, &QPushButton::clicked, this, [this, i] { OpenDialog(i); });
  }
  grid->setColumnStretch(1, 1);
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
  if (what.Has(fcCompare) || what.Has(fcState)) Refresh();
}

void TCompOptionsPage::Refresh() {
  for (TBlock& block : blocks_) {
    block.BoxWidget->setChecked(block.Box->Checked);
    block.BoxWidget->setEnabled(block.Box->Enabled);
    block.ButtonWidget->setEnabled(block.Button->Enabled);
    const QString summary = FromCatalogue(block.Summary->Caption);
    if (block.SummaryWidget->text() != summary) block.SummaryWidget->setText(summary);
    block.SummaryWidget->setToolTip(summary);
    block.SummaryWidget->setEnabled(block.Summary->Enabled);
    QPalette palette = block.SummaryWidget->palette();
    const bool window = block.Summary->Color == TColorRole::clWindow;
    const QColor fill = palette.color(QPalette::Active, window ? QPalette::Base : QPalette::Button);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, QPalette::Window, fill);
    block.SummaryWidget->setPalette(palette);
    block.SummaryWidget->setCursor(block.Summary->Enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

void TCompOptionsPage::OpenDialog(int criterion) {
  if (criterion < ccName || criterion > ccContent) return;
  const TBlock& block = blocks_[static_cast<size_t>(criterion)];
  if (!block.Button->Enabled) return;
  if (RunDialog(criterion, *block.ButtonWidget)) form_.WriteCompSummaries();
}

bool TCompOptionsPage::RunDialog(int criterion, const QWidget& button) {
  switch (criterion) {
    case ccName:
      return Run<TAdvFilenameDialog>(form_.NameCriterion, this, button);
    case ccSize:
      return Run<TAdvSizeDialog>(form_.SizeCriterion, this, button);
    case ccDate:
      return Run<TAdvDateDialog>(form_.DateCriterion, this, button);
    default:
      return Run<TAdvContentDialog>(form_.ContentCriterion, this, button);
  }
}

bool TCompOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
    return QWidget::eventFilter(watched, event);
  }
  for (size_t i = 0; i < blocks_.size(); ++i) {
    // A click on an enabled summary is a click on its advanced button.
    if (watched == blocks_[i].SummaryWidget && blocks_[i].Summary->Enabled) {
      OpenDialog(static_cast<int>(i));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tw
