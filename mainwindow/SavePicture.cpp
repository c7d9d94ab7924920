#include "mainwindow/SavePicture.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <vector>

#include "picturefile/OutputFile.h"
#include "platform/core/Exceptions.h"
#include "platform/qt/Colors.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"

namespace quendrel {

namespace {

// The PNG holds escape counts: each colour of the picture stands for the counts of its band,
// and the window's background for none. The PNG's palette gives every count its band's
// colour, so the first count of each band serves.
QHash<QRgb, std::uint8_t> CountsOfColours() {
  QHash<QRgb, std::uint8_t> counts{{ToQRgb(clBtnFace), 0}};
  for (int count = MaxIterations; count >= 1; --count)
    counts[ToQRgb(BandColor(count))] = static_cast<std::uint8_t>(count);
  return counts;
}

void WriteAsPng(const QImage& picture, const std::optional<TPngView>& view, std::FILE* file) {
  static const QHash<QRgb, std::uint8_t> countsOfColours = CountsOfColours();
  const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
  const std::vector<TPngText> texts = view ? PngViewTexts(*view) : std::vector<TPngText>();
  TPngWriter writer(file, pixels.width(), pixels.height(), texts);
  std::vector<std::uint8_t> counts(static_cast<std::size_t>(pixels.width()));
  std::vector<std::uint8_t> row(PngRowBytes(pixels.width()));
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      const auto count = countsOfColours.constFind(line[x] | 0xFF000000);
      if (count == countsOfColours.constEnd())
        throw std::runtime_error("the picture holds a colour of no band");
      counts[static_cast<std::size_t>(x)] = *count;
    }
    PackPngRow(counts, row.data());
    writer.WriteRow(row.data());
  }
  writer.Finish();
}

}  // namespace

void SavePicture(const QImage& picture, const std::optional<TPngView>& view, const QString& path) {
  // A field may hold any text, but a picture records its view only in texts no longer than
  // every reader of views takes.
  if (view && std::max({view->a.size(), view->b.size(), view->delta.size()}) > PngViewTextBytes)
    throw Exception("'" + path.toStdString() + "' kann nicht geschrieben werden: Ein Feld hält " +
                    "mehr als " + std::to_string(PngViewTextBytes) +
                    " Bytes Text, mehr als ein Bild von seiner Ansicht festhält");
  try {
    TOutputFile output(path.toStdString());
    output.Commit([&](std::FILE* file) { WriteAsPng(picture, view, file); });
  } catch (const TWriteError& error) {
    throw Exception("'" + error.Path() + "' kann nicht geschrieben werden: " + error.Reason());
  }
}

}  // namespace quendrel
