#pragma once
// The help page, the about page and the help keys.
//
// Help contexts: a widget names its help topic by the dynamic property "helpContext" (an
// int, the topic numbers of messages/help_topics.h). F1 opens the topic of the focused
// widget or of its nearest parent that has one; a focused tab bar of a QTabWidget stands for
// its current page. Dialogs set the property on themselves
// (dialog->setProperty("helpContext", 233)) and get F1 for free; their help buttons call
// OpenHelpTopic(context). The main window's pages get theirs the first time a help key is
// pressed, unless someone set them before.
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include "ui/form_changes.h"

class QMenu;
class QPushButton;

namespace tw {

class TForm1;
class TLanguageFile;

inline constexpr const char* kHelpContextProperty = "helpContext";
// Set (true) on a window that gives F1 a meaning of its own: the help keys leave it alone.
inline constexpr const char* kOwnHelpKeyProperty = "ownHelpKey";

// The language code of the help pages and web addresses: the loaded language's, else "zh".
std::string HelpLanguageCode();
// Whether the help pages are installed (help state 1) or not (state 2).
bool HelpInstalled();
// Opens the topic of a help context in the browser; 0 opens the table of contents. False
// when the help is not installed.
bool OpenHelpTopic(int context);
// The help context F1 uses for a focused widget: its own, or its nearest parent's; 0 for none.
int HelpContextFor(const QWidget* focus);

class THelpPage : public QWidget, private TFormObserver {
  Q_OBJECT
 public:
  // Installs the help keys for the whole program while it lives.
  THelpPage(TForm1& form, QWidget* parent = nullptr);
  ~THelpPage() override;

  int HelpState() const { return state_; }
  // Texts from the catalogue again, and the help state for the language now in use.
  void Retranslate();
  void BtnHelpClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormChanged(TFormChanges what) override;
  bool HelpKey(QWidget* focus, int key, Qt::KeyboardModifiers mods);
  void MarkWindowContexts();

  TForm1& form_;
  TFormObserverHandle observer_;
  QLabel* caption_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* button_ = nullptr;
  int state_ = 1;
};

// A label showing an address as a link: a click opens it, its menu opens or copies it.
class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  TLinkLabel(const char* name, QWidget* parent);
  void SetLink(const QString& address, const QString& shown, const QString& launch, const QString& copy);
  QMenu* Menu() const { return menu_; }

 private:
  QString address_;
  QMenu* menu_ = nullptr;
};

class TAboutPage : public QWidget {
  Q_OBJECT
 public:
  explicit TAboutPage(QWidget* parent = nullptr);
  // The link menus and the website's language follow the loaded file.
  void ApplyCaptions(const TLanguageFile& file);

 private:
  void SetLinks(const QString& mailLaunch, const QString& mailCopy);

  TLinkLabel* mail_ = nullptr;
  TLinkLabel* web_ = nullptr;
};

// The maker's website for a language code.
QString WebsiteAddress(const std::string& languageCode);

}  // namespace tw
