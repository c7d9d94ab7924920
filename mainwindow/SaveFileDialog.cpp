#include "mainwindow/SaveFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/core/Exceptions.h"
#include "platform/qt/Application.h"

namespace quendrel {

namespace {

// Checks the name before the dialog takes it, so that a refused one leaves the dialog open with
// the name in it, to be mended. A folder's name is left to the dialog, which opens the folder.
class TCheckedSaveDialog : public QFileDialog {
 public:
  TCheckedSaveDialog(QWidget& owner, const QString& title, const QString& folder,
                     const QString& filter, const TNameCheck& check)
      : QFileDialog(&owner, title, folder, filter), check_(check) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.front()).isDir()) {
      bool refused = true;
      Application().Dispatch([&] {
        check_(files.front());
        refused = false;
      });
      if (refused)
        return;
    }
    QFileDialog::accept();
  }

 private:
  const TNameCheck& check_;
};

}  // namespace

std::optional<QString> AskWhereToSave(QWidget& owner, const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      const QString& suggested, const TNameCheck& check) {
  TCheckedSaveDialog dialog(owner, title, folder, filter, check);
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
