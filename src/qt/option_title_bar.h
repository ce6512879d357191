#pragma once
// The dark bar with a bold caption across the top of every option page.
#include <QLabel>
#include <QString>

namespace tw {

QLabel* MakeOptionTitleBar(const QString& caption, const char* name, QWidget* parent);

}  // namespace tw
