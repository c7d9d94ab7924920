#pragma once

#include <QCoreApplication>

namespace quendrel {

// Makes Qt's own texts German, whatever the locale, as all the program's texts are: the
// buttons and questions of its dialogs, the names of keys in shortcuts. The translations are
// Qt's own (Debian's qt6-translations-l10n); where they are missing, the standard error says
// so and Qt's texts stay English.
void LoadGermanQtTexts(QCoreApplication& application);

}  // namespace quendrel
