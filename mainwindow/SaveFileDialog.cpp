#include "mainwindow/SaveFileDialog.h"

#include <QFileDialog>

#include "platform/core/Exceptions.h"

namespace quendrel {

std::optional<QString> AskWhereToSave(QWidget& owner, const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      const QString& suggested) {
  QFileDialog dialog(&owner, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().front();
}

// Appending ".png" to another suffix after the dialog has closed could overwrite a file the
// dialog never asked about, so such a name is refused instead.
void RequirePngName(const QString& path) {
  if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    throw Exception("'" + path.toStdString() +
                    "' endet nicht auf .png: Bilder werden nur als PNG gespeichert");
}

}  // namespace quendrel
