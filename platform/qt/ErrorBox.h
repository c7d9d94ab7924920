#pragma once

#include <QString>
#include <QWidget>

namespace quendrel {

// The error box's text for a message: a "." is appended unless the message is empty or its
// last character is already a full stop, a space, a line break or any other code up to 0x2E.
QString ErrorBoxText(const QString& message);

// Shows the modal error box over the owner: the error icon, one OK button, the caption given.
void ShowErrorBox(QWidget* owner, const QString& caption, const QString& message);

}  // namespace quendrel
