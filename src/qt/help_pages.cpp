/*
 * Runs the help page, the about page and the program-wide help keys. THelpPage installs an
 * application event filter that sends F1 and Ctrl+K to HelpKey. HelpKey either switches to the
 * help page, when help is not installed, or opens the topic that HelpContextFor finds by walking
 * up from the focused widget. The main window's pages get their context numbers from
 * kWindowContexts through MarkWindowContexts just before F1 is used. TLinkLabel shows an address
 * as a link with an open-or-copy menu, and TAboutPage uses two of them, rebuilding them when a
 * language file is applied.
 */
#include "qt/help_pages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "messages/help_topics.h"
#include "messages/language_file.h"
#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "platform/data_folder.h"
#include "ui/form1.h"
#include "qt/qt_texts.h"
#include "ui/settings.h"

namespace tw {

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

// Used twice by SetLinks: with a mailto prefix as the link target, and bare as the text shown.
constexpr const char* kMailAddress = "bugs@quillmoor.example";

// Help contexts of the main window and its pages.
struct TWindowContext {
  const char* Name;
  int Context;
};
// Each entry is matched against objectName; the main window itself counts, as well as its
// children.
constexpr TWindowContext kWindowContexts[] = {
    {"Form1", 21},
    {"TabSheetTwinsift", 22},
    {"TabSheetCompOptions", 23},
    {"TabSheetScanOptions", 24},
    {"TabSheetCommonOptions", 25},
};
// The topic that Ctrl+K opens.
constexpr int kKeysTopic = 220;

int OwnContext(const QWidget* widget) {
  bool ok = false;
  const int context = widget->property(kHelpContextProperty).toInt(&ok);
  // A missing property, one that does not convert to int, or a value of zero or below all give 0,
  // which means "no context here".
  return ok && context > 0 ? context : 0;
}

}  // namespace

std::string HelpLanguageCode() {
  const std::string& code = Str(strWebsiteLang);
  // An empty code from the catalogue falls back to "zh".
  return code.empty() ? std::string("zh") : code;
}

bool HelpInstalled() { return !HelpFolder(DataFolder(), HelpLanguageCode()).empty(); }

bool OpenHelpTopic(int context) {
  const std::string address = HelpTopicAddress(DataFolder(), HelpLanguageCode(), context);
  // With no address for this context and language, nothing is launched. Otherwise the result is
  // whatever the desktop service reports.
  if (address.empty()) return false;
  return QDesktopServices::openUrl(QUrl(FromCatalogue(address)));
}

int HelpContextFor(const QWidget* focus) {
  // Walks from the focused widget up to its window and returns the first positive context found.
  for (const QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    // The page control with the focus stands for its current page.
    if (qobject_cast<const QTabBar*>(widget) != nullptr) {
      // A tab bar inside a QTabWidget checks the current page's context before its own. So with
      // focus on the main window's tab bar and the scan options page current, F1 gives 24 once the
      // contexts are marked.
      if (const auto* tabs = qobject_cast<const QTabWidget*>(widget->parentWidget()); tabs && tabs->currentWidget()) {
        if (const int context = OwnContext(tabs->currentWidget())) return context;
      }
    }
    if (const int context = OwnContext(widget)) return context;
  }
  return 0;
}

QString WebsiteAddress(const std::string& languageCode) {
  // An empty code falls back to "zh" here too, as in HelpLanguageCode.
  return QString("https://www.quillmoor.example/%1/twinsiftpro/").arg(FromCatalogue(languageCode.empty() ? "zh" : languageCode));
}

// ---------------------------------------------------------------- help page

THelpPage::THelpPage(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("TabSheetHelp");
  caption_ = new QLabel(this);
  caption_->setObjectName("lblHelpCpt");
  QFont bold = caption_->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  caption_->setFont(bold);
  text_ = new QLabel(this);
  text_->setObjectName("lblHelp");
  text_->setWordWrap(true);
  button_ = new QPushButton(this);
  button_->setObjectName("btnHelp");
  connect(button_, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(caption_);
  layout->addSpacing(6);
  layout->addWidget(text_);
  layout->addSpacing(10);
  layout->addWidget(button_, 0, Qt::AlignLeft);
  layout->addStretch(1);
  // Sets the help state before the button is first used, so BtnHelpClick and HelpKey have a real
  // state from the start.
  Retranslate();
  // The filter is application-wide, so it sees key presses sent to any widget of any window.
  qApp->installEventFilter(this);
  // Attached after the widgets exist, because FormChanged uses button_.
  observer_ = form_.Attach(*this);
}

THelpPage::~THelpPage() {
  // Detaches from the form first, so no FormChanged arrives while the page is being destroyed.
  observer_.Reset();
  qApp->removeEventFilter(this);
}

void THelpPage::Retranslate() {
  // State 1 means the help is installed and state 2 means it is not. The caption, text and button
  // each pick their own pair of keys from it.
  state_ = HelpInstalled() ? 1 : 2;
  caption_->setText(FromCatalogue(Str(state_ == 1 ? lblHelpCpt1 : lblHelpCpt2)));
  text_->setText(FromCatalogue(Str(state_ == 1 ? lblHelp1 : lblHelp2)));
  button_->setText(FromCatalogue(Str(state_ == 1 ? lblBtnHelp1 : lblBtnHelp2)));
}

void THelpPage::BtnHelpClick() {
  if (state_ == 1) {
    // Context 0 opens the table of contents.
    OpenHelpTopic(0);
    return;
  }
  // Without installed help, the button leads to the download page for the help language.
  QDesktopServices::openUrl(QUrl(FromCatalogue(LanguageDownloadPage(HelpLanguageCode()))));
}

void THelpPage::FormChanged(TFormChanges what) {
  // Only fcState changes matter here; the model decides whether the help button may be used.
  if (what.Has(fcState)) button_->setEnabled(form_.Common.ButtonEnabled(TCommonButton::btnHelp));
}

void THelpPage::MarkWindowContexts() {
  QWidget* main = window();
  for (const TWindowContext& c : kWindowContexts) {
    // findChild searches only the children, so the window itself is tested by name first.
    QWidget* widget = main->objectName() == c.Name ? main : main->findChild<QWidget*>(c.Name);
    // A context already present, whether set in code or by an earlier call, is kept, so repeated
    // calls change nothing.
    if (widget != nullptr && !widget->property(kHelpContextProperty).isValid()) {
      widget->setProperty(kHelpContextProperty, c.Context);
    }
  }
}

bool THelpPage::eventFilter(QObject* watched, QEvent* event) {
  // Returning false for other events leaves them to their normal handling.
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* focus = QApplication::focusWidget();
  // A key travels from the focused widget up to its window; it is looked at once.
  if (widget == nullptr || (focus != nullptr ? widget != focus : !widget->isWindow())) return false;
  // Windows with the ownHelpKey property set keep F1 and Ctrl+K for themselves.
  if ((focus != nullptr ? focus : widget)->window()->property(kOwnHelpKeyProperty).toBool()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only Ctrl, Shift and Alt count. So Ctrl+Shift+K gives Ctrl|Shift, which does not equal Ctrl,
  // and is not taken.
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  return HelpKey(focus != nullptr ? focus : widget, key->key(), mods);
}

bool THelpPage::HelpKey(QWidget* focus, int key, Qt::KeyboardModifiers mods) {
  if (key == Qt::Key_F1 && mods == Qt::NoModifier) {
    if (state_ != 1) {
      // Without installed help, F1 shows the help page, whose button offers the download.
      form_.SelectPage(pgHelp);
      return true;
    }
    // Contexts are marked lazily, at the first use of F1, because by then the main window's pages
    // all exist.
    MarkWindowContexts();
    OpenHelpTopic(HelpContextFor(focus));
    return true;
  }
  // Ctrl+K works only with help installed, only in the window that holds this page, and only while
  // no modal dialog is open.
  if (key == Qt::Key_K && mods == Qt::ControlModifier && state_ == 1 && focus->window() == window() &&
      QApplication::activeModalWidget() == nullptr) {
    OpenHelpTopic(kKeysTopic);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- about page

TLinkLabel::TLinkLabel(const char* name, QWidget* parent) : QLabel(parent) {
  setObjectName(name);
  setTextFormat(Qt::RichText);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The two actions are found again by object name in SetLink to get their captions.
  menu_ = new QMenu(this);
  menu_->setObjectName(QString(name) + "Menu");
  auto* launch = menu_->addAction(QString());
  launch->setObjectName("Launch");
  auto* copy = menu_->addAction(QString());
  copy->setObjectName("Copy");
  // Reads address_ when triggered, so the action follows later SetLink calls.
  connect(launch, &QAction::triggered, this, [this] { QDesktopServices::openUrl(QUrl(address_)); });
  connect(copy, &QAction::triggered, this, [this] {
    QString plain = address_;
    plain.remove(QRegularExpression("^(mailto:|https?://)"));
    QApplication::clipboard()->setText(plain);
  });
  // Opens address_ rather than the href passed with the signal, though the two are the same.
  connect(this, &QLabel::linkActivated, this, [this] { QDesktopServices::openUrl(QUrl(address_)); });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { menu_->popup(mapToGlobal(at)); });
}

void TLinkLabel::SetLink(const QString& address, const QString& shown, const QString& launch, const QString& copy) {
  address_ = address;
  // Both parts are HTML-escaped, so an ampersand or angle bracket in the address or text shows
  // literally instead of breaking the link markup.
  setText(QString("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown.toHtmlEscaped()));
  QString hint = address;
  hint.remove(QRegularExpression("^(mailto:|https?://)"));
  // The tooltip shows the address without its scheme, as the copy action does.
  setToolTip(hint);
  menu_->findChild<QAction*>("Launch")->setText(launch);
  menu_->findChild<QAction*>("Copy")->setText(copy);
}

TAboutPage::TAboutPage(QWidget* parent) : QWidget(parent) {
  setObjectName("TabSheetAbout");
  auto* name = new QLabel("Twinsift Pro", this);
  name->setObjectName("lblProductName");
  QFont big = name->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  name->setFont(big);
  // kVersionText is converted using its explicit size, so it does not need a terminating NUL.
  auto* version = new QLabel("V " + QString::fromUtf8(kVersionText.data(), static_cast<qsizetype>(kVersionText.size())), this);
  version->setObjectName("lblVersion");
  auto* maker = new QLabel(QString::fromUtf8("© Quillmoor"), this);
  maker->setObjectName("lblMaker");
  mail_ = new TLinkLabel("lblMail", this);
  web_ = new TLinkLabel("lblWebsite", this);
  // Built-in mail menu captions, used until a language file supplies its own through
  // ApplyCaptions.
  SetLinks(U8("发送邮件(&M)"), U8("复制邮件地址(&C)"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  for (QWidget* label : {static_cast<QWidget*>(name), static_cast<QWidget*>(version), static_cast<QWidget*>(maker),
                         static_cast<QWidget*>(mail_), static_cast<QWidget*>(web_)}) {
    layout->addWidget(label, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
}

void TAboutPage::SetLinks(const QString& mailLaunch, const QString& mailCopy) {
  mail_->SetLink(QString("mailto:") + kMailAddress, kMailAddress, mailLaunch, mailCopy);
  // The site address follows the current help language, so it is rebuilt each time captions
  // change.
  const QString site = WebsiteAddress(HelpLanguageCode());
  QString shown = site;
  shown.remove(QRegularExpression("^https?://"));
  web_->SetLink(site, shown, FromCatalogue(Str(lblPopWebLaunch)), FromCatalogue(Str(lblPopWebCopy)));
}

void TAboutPage::ApplyCaptions(const TLanguageFile& file) {
  // The web captions come from the catalogue inside SetLinks; only the mail captions come from the
  // file.
  SetLinks(FromCatalogue(file.Value("lblPopMailLaunch")), FromCatalogue(file.Value("lblPopMailCopy")));
}

}  // namespace tw
