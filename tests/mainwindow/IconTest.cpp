/*
 * Checks which icon a newly built form carries by pointing Qt's icon lookup at a temporary hicolor
 * theme, once without and once with a picture in it, and comparing pixels. The theme name and
 * search paths belong to the whole application, so they are saved before each run and put back
 * after it.
 */
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// Brings an icon to the size and pixel format of the expected images, so that the comparison
// depends on the picture alone.
QImage At48Pixels(const QIcon& icon) {
  return icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage BuiltIcon() {
  return QImage(QStringLiteral(QUENDREL_BUILT_ICON_48)).convertToFormat(QImage::Format_ARGB32);
}

// A picture that the program's icon is not.
QImage OtherPicture() {
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  return picture;
}

}  // namespace

// The window's icon comes from an icon theme of the test's own, in a scratch folder, so that
// an icon installed on this machine plays no part.
class IconTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    savedThemeName_ = QIcon::themeName();
    savedSearchPaths_ = QIcon::themeSearchPaths();
  }
  // Runs after a failed check as well, so the scratch folder's path does not outlast the test.
  void cleanup() {
    QIcon::setThemeSearchPaths(savedSearchPaths_);
    QIcon::setThemeName(savedThemeName_);
  }

  void WindowShowsTheThemesIconElseTheBuiltOne_data() {
    QTest::addColumn<bool>("themeHasIcon");
    QTest::addColumn<QImage>("shown");
    QTest::newRow("theme without the icon, as in the build tree") << false << BuiltIcon();
    QTest::newRow("theme with its own picture") << true << OtherPicture();
  }
  void WindowShowsTheThemesIconElseTheBuiltOne() {
    QFETCH(bool, themeHasIcon);
    QFETCH(QImage, shown);
    // An icon file that cannot be loaded gives a null image, which would be useless as the
    // expected picture.
    QVERIFY(!BuiltIcon().isNull());
    QTemporaryDir icons;
    QVERIFY(QDir(icons.path()).mkpath(QStringLiteral("hicolor/48x48/apps")));
    QFile index(icons.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nType=Fixed\n");
    // Closing writes out the buffered index before Qt looks the theme up.
    index.close();
    if (themeHasIcon)
      QVERIFY(
          OtherPicture().save(icons.filePath(QStringLiteral("hicolor/48x48/apps/quendrel.png"))));
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    TForm1 form;
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(At48Pixels(form.windowIcon()), shown);
  }

 private:
  QString savedThemeName_;
  QStringList savedSearchPaths_;
};

int RunIconTests(int argc, char** argv) {
  IconTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "IconTest.moc"
