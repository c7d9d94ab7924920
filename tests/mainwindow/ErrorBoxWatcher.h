#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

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
  // The label that shows the text has as many lines as the text's width needs at the label's
  // width: no part of a line runs off the box's edge.
  bool textHasRoom = false;
};

// Clicks the button and, should an error box open, reads it and closes it with its OK button.
SeenBox ClickAndCloseAnyBox(QAbstractButton* button);

// Runs the action, then lets the events it queued be handled, reading and closing every error
// box that opens meanwhile, until none has opened for a while; returns the boxes in order.
QList<SeenBox> CloseEveryBoxWhile(const std::function<void()>& action);

}  // namespace quendrel
