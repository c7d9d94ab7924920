/*
 * Derives the decimal separator from the environment's numeric locale and stores it process-wide,
 * at construction and again at each LocaleChange event sent to the application object.
 */
#include "RegionalSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QString>

#include "platform/core/DecimalSeparator.h"

namespace quendrel {

namespace {

QByteArray NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    // With LC_ALL set but empty and LC_NUMERIC=de_DE, the loop passes on and returns "de_DE".
    if (QByteArray name = qgetenv(variable); !name.isEmpty())
      return name;
  }
  return "C";
}

}  // namespace

char32_t ReadDecimalSeparator() {
  const QLocale locale(QString::fromLatin1(NumericLocaleName()));
  return DecimalSeparatorFrom(locale.decimalPoint().toStdString());
}

TRegionalSettings::TRegionalSettings(QCoreApplication& application)
    : QObject(&application), application_(application) {
  SetDecimalSeparator(ReadDecimalSeparator());
  application_.installEventFilter(this);
}

bool TRegionalSettings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &application_ && event->type() == QEvent::LocaleChange)
    SetDecimalSeparator(ReadDecimalSeparator());
  // The base class returns false, so the application still handles the event itself.
  return QObject::eventFilter(watched, event);
}

}  // namespace quendrel
