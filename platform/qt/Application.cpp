#include "platform/qt/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

#include "platform/qt/ErrorBox.h"
#include "platform/qt/QtTranslations.h"

namespace quendrel {

namespace {

// The stored layouts name "MS Sans Serif", which Linux does not have. Tahoma, as fonts-wine
// ships it, is the face that took its place on Windows and comes within a pixel of its text
// widths; Liberation Sans stands in where fonts-wine is missing.
void SubstituteMsSansSerif() {
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
}

// The name the program was started by: through a symbolic link, the link's name, which Qt's
// own applicationFilePath() would resolve to the file it points to.
QString StartedAs(int argc, char** argv) {
  if (argc > 0 && argv[0] && argv[0][0] != '\0')
    return QFile::decodeName(argv[0]);
  return QCoreApplication::applicationFilePath();
}

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
  const QString fileName = QFileInfo(executablePath).fileName();
  const QString name = fileName.left(fileName.indexOf(u'.'));
  return name.left(1) + name.mid(1).toLower();
}

TApplication::TApplication(int argc, char** argv)
    : QApplication(NameOnly(argc, argv), qtArguments_),
      title_(ApplicationTitle(StartedAs(argc, argv))),
      regionalSettings_(*this) {
  // The forms were laid out for the classic Windows controls: their frames and the
  // default-button frame are drawn as the design expects.
  setStyle(QStringLiteral("Windows"));
  SubstituteMsSansSerif();
  LoadGermanQtTexts(*this);
}

// A process may be started with no arguments at all, not even its name.
int& TApplication::NameOnly(int argc, char** argv) {
  qtArgumentCount_ = argc > 0 && argv[0] ? 1 : 0;
  qtArguments_[0] = qtArgumentCount_ ? argv[0] : nullptr;
  return qtArgumentCount_;
}

int TApplication::Run() {
  if (TForm* form = MainForm())
    form->show();
  return exec();
}

// Our own errors give their message whole: one that quotes a field text holding a NUL character
// would end there as what().
void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  ShowErrorBox(MainForm(), title_,
               own ? QString::fromStdString(own->Message()) : QString::fromUtf8(error.what()));
}

TApplication& Application() {
  return *static_cast<TApplication*>(QCoreApplication::instance());
}

}  // namespace quendrel
