#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QString>

namespace quendrel {

// What the error box showed while it was open.
struct SeenBox {
  bool shown = false;
  QString caption;
  QString text;
  bool plainText = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttons = 0;
  bool okButton = false;
  Qt::WindowModality modality = Qt::NonModal;
  QWidget* owner = nullptr;
  bool onScreen = false;
};

// Clicks the button and, should an error box open, reads it and closes it with its OK button.
SeenBox ClickAndCloseAnyBox(QAbstractButton* button);

}  // namespace quendrel
