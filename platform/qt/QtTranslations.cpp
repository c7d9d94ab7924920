/*
 * Loads Qt's German catalogue and installs it for the whole application, or warns and leaves Qt's
 * texts as they were.
 */
#include "platform/qt/QtTranslations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace quendrel {

void LoadGermanQtTexts(QCoreApplication& application) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_de"), folder)) {
    qWarning("Qt's German texts (qtbase_de.qm in %s) are missing; its dialogs speak English",
             qPrintable(folder));
    delete translator;
    return;
  }
  // Installing takes no ownership: the translator lives on as the application's child and is
  // deleted with it.
  QCoreApplication::installTranslator(translator);
}

}  // namespace quendrel
