#include "mainwindow/ProgramIcon.h"

#include <QDir>
#include <QString>

namespace quendrel {

QIcon ProgramIcon() {
  // The built-in pictures lie as the theme's do, one folder for each size.
  const QString sizes = QStringLiteral(":/icons/hicolor");
  QIcon builtIn;
  for (const QString& size : QDir(sizes).entryList())
    builtIn.addFile(sizes + u'/' + size + QStringLiteral("/apps/quendrel.png"));
  return QIcon::fromTheme(QStringLiteral("quendrel"), builtIn);
}

}  // namespace quendrel
