#pragma once

#include <QObject>

class QCoreApplication;
class QEvent;

namespace quendrel {

// The decimal separator of the user's numeric locale, found the way Qt's system locale finds
// it: the locale named by LC_ALL, else LC_NUMERIC, else LANG (each only when set and not
// empty), in Qt's own locale data, so that no C library locale needs to be installed. No name,
// "C" and "POSIX" give ".", as does a decimal symbol of more than one character.
char32_t ReadDecimalSeparator();

// Keeps the process-wide decimal separator in step with the regional settings: it reads them
// when it is made, at start-up, and again whenever the application is told that the locale
// changed; in between the separator stays as it is.
class TRegionalSettings : public QObject {
  Q_OBJECT

 public:
  explicit TRegionalSettings(QCoreApplication& application);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoreApplication& application_;
};

}  // namespace quendrel
