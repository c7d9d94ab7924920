/*
 * Gets comparable pictures from two sources, the render program and a paint box on the screen, and
 * finds where two pictures part. Both sources convert to RGB32, so that a plain comparison of
 * pixel values can set one against the other.
 */
#include "tests/mainwindow/Pictures.h"

#include <QProcess>
#include <QTemporaryDir>

namespace quendrel {

QImage RenderedByTheTool(const QStringList& fieldTexts) {
  QTemporaryDir directory;
  const QString file = directory.filePath(QStringLiteral("view.png"));
  QProcess render;
  render.start(QStringLiteral(QUENDREL_RENDER),
               {QStringLiteral("--separator"), QStringLiteral(","), QStringLiteral("--a"),
                fieldTexts[0], QStringLiteral("--b"), fieldTexts[1], QStringLiteral("--delta"),
                fieldTexts[2], QStringLiteral("-o"), file});
  if (!render.waitForFinished() || render.exitCode() != 0)
    return {};
  // The image is loaded before the directory's destructor deletes the file. A file that cannot be
  // read gives a null image here as well.
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QString FirstDifference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size())
    return QStringLiteral("the sizes differ");
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.pixel(x, y) != expected.pixel(x, y))
        return QStringLiteral("(%1, %2): %3 instead of %4")
            .arg(x)
            .arg(y)
            .arg(actual.pixel(x, y), 0, 16)
            .arg(expected.pixel(x, y), 0, 16);
  return {};
}

QImage Shown(TPaintBox& paintBox) {
  return paintBox.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace quendrel
