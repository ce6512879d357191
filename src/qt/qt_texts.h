#pragma once
// Texts and icons between the catalogue and Qt: the catalogue keeps UTF-8 with CR LF line
// breaks, Qt wants QString with LF.
#include <QIcon>
#include <QString>
#include <string>
#include <vector>

namespace tw {

QString FromCatalogue(const std::string& text);
std::string ToUtf8(const QString& text);
// The style's standard icon of an icon class (1 error, 2 question, 3 warning, 4 information).
QIcon IconForClass(int iconClass);
// A dialog's own caption: the catalogue's text when a language gave one, else the built-in.
QString CatalogueOr(int stringKey, const char* builtIn);
// The Qt file-dialog filter for "Description|*.a;*.b" entries.
QString QtFilterOf(const std::vector<std::string>& filters);

}  // namespace tw
