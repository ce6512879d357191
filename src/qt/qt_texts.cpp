#include "qt/qt_texts.h"

#include <QApplication>
#include <QStyle>

#include "messages/message_catalogue.h"

namespace tw {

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

}  // namespace tw
