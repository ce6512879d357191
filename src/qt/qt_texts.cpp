/*
 * Converts texts between the catalogue's UTF-8 with CR LF and Qt strings, maps icon classes to
 * style icons, and turns "Description|patterns" entries into Qt file-dialog filters.
 */
#include "qt/qt_texts.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

#include "messages/message_catalogue.h"

namespace tw {

namespace {

// Splits an entry at its first bar: the part before it, or the part after it when second is set.
// An entry without a bar is all description and has no patterns.
QString FirstPart(const std::string& entry, bool second) {
  const size_t bar = entry.find('|');
  if (bar == std::string::npos) return second ? QString() : FromCatalogue(entry);
  return FromCatalogue(second ? entry.substr(bar + 1) : entry.substr(0, bar));
}

}  // namespace

QString FromCatalogue(const std::string& text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.replace("\r\n", "\n");
  return out;
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QIcon IconForClass(int iconClass) {
  QStyle* style = QApplication::style();
  switch (iconClass) {
    case 1:
      return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 2:
      return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 3:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 4:
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
      return {};
  }
}

QString CatalogueOr(int stringKey, const char* builtIn) {
  const std::string& text = Str(stringKey);
  return text.empty() ? QString::fromUtf8(builtIn) : FromCatalogue(text);
}

QString QtFilterOf(const std::vector<std::string>& filters) {
  QStringList parts;
  for (const std::string& entry : filters) {
    QString description = FirstPart(entry, false);
    QString patterns = FirstPart(entry, true);
    // Qt separates patterns with spaces. For example, "Text files|*.txt;*.log" becomes "Text files
    // (*.txt *.log)", and "Text (*.txt)|*.txt;*.md" becomes "Text (*.txt *.md)". Entries are then
    // joined with ";;".
    patterns.replace(';', ' ');
    // "Text (*.txt)" stays as it is; a bare description gets its patterns, as Qt reads them.
    if (!patterns.isEmpty() && !description.contains('(')) description += " (" + patterns + ")";
    else if (!patterns.isEmpty()) description = description.section('(', 0, 0).trimmed() + " (" + patterns + ")";
    parts << description;
  }
  return parts.join(";;");
}

}  // namespace tw
