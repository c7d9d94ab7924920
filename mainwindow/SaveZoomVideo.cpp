#include "mainwindow/SaveZoomVideo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <cstdio>
#include <optional>

#include "mainwindow/HighResolutionDialog.h"
#include "mainwindow/SaveFileDialog.h"
#include "mainwindow/SweepSettings.h"
#include "mainwindow/WholeTitle.h"
#include "mainwindow/WindowWhileSaving.h"
#include "mainwindow/WriteFailure.h"
#include "picturefile/OutputFile.h"
#include "picturefile/VideoFile.h"
#include "picturefile/ZoomVideo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReadFieldValue.h"
#include "renderer/ScaledView.h"
#include "renderer/ZoomPath.h"

namespace quendrel {

namespace {

constexpr int FramesPerSecond = 30;
constexpr int LargestSide = 16384;

// The length and size of the video.
struct TZoomVideoShape {
  double seconds;
  QSize size;
};

// Every codec takes every size: the default is the picture's own. A side of 0 is refused, and
// the dialog stays open.
std::optional<TZoomVideoShape> AskShape(QWidget& parent, QSize size) {
  QDialog dialog(&parent);
  dialog.setWindowTitle(QStringLiteral("Zoomfahrt speichern"));
  ShowWholeTitle(dialog);
  auto* seconds = new QDoubleSpinBox(&dialog);
  seconds->setRange(0.1, 3600);
  seconds->setDecimals(1);
  seconds->setValue(10);
  seconds->setSuffix(QStringLiteral(" s"));
  const auto side = [&dialog](int value) {
    auto* box = new QSpinBox(&dialog);
    box->setRange(0, LargestSide);
    box->setValue(value);
    return box;
  };
  QSpinBox* width = side(size.width());
  QSpinBox* height = side(size.height());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!RefuseEmptySize({width->value(), height->value()}))
      dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QFormLayout(&dialog);
  layout->addRow(QStringLiteral("Länge:"), seconds);
  layout->addRow(QStringLiteral("Breite:"), width);
  layout->addRow(QStringLiteral("Höhe:"), height);
  layout->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return TZoomVideoShape{seconds->value(), {width->value(), height->value()}};
}

TView ViewOf(const TViewTexts& texts, QSize size) {
  const auto number = [](const QString& text) {
    return StoreDouble(ReadFieldValue(text.toStdString()));
  };
  return {number(texts.a), number(texts.b), number(texts.delta), size.width(), size.height()};
}

[[noreturn]] void Refuse(const QString& path, const std::string& reason) {
  throw Exception("'" + path.toStdString() + "' kann nicht geschrieben werden: " + reason);
}

// The zoom is drawn on the user-interface thread, a frame at a time, while the encoder works
// on its own; the progress dialog is kept answering in between.
// False where the user cancelled it.
bool WriteVideo(QWidget& parent, const TZoomPath& path, TVideoCodec codec, const QString& name) {
  const TView first = path.View(0).value();
  std::optional<TVideoWriter> writer;
  try {
    writer.emplace(codec, first.width, first.height, FramesPerSecond, SweepThreads());
  } catch (const TVideoError& error) {
    Refuse(name, error.what());
  }
  QProgressDialog progress(QStringLiteral("Die Zoomfahrt wird gespeichert…"),
                           QStringLiteral("Abbrechen"), 0, path.Frames(), &parent);
  progress.setWindowTitle(QStringLiteral("Zoomfahrt speichern"));
  const TWindowWhileSaving window(*parent.window(), progress);
  ShowWholeTitle(progress);
  progress.setMinimumDuration(0);
  progress.setValue(0);
  bool cancelled = false;
  try {
    TOutputFile video(name.toStdString());
    TOutputFile views(name.toStdString() + ".views");
    video.Write([&](std::FILE* file) {
      WriteZoomVideo(
          path, *writer, file,
          [&](int done) {
            progress.setValue(done);
            QApplication::processEvents();
            cancelled = progress.wasCanceled();
            return !cancelled;
          },
          SweepThreads(), SweepKernel());
    });
    const std::string list = ZoomViewsList(path);
    views.Write([&](std::FILE* file) { std::fputs(list.c_str(), file); });
    TOutputFile* const together[] = {&video, &views};
    FinishTogether(together);
  } catch (const TWriteError& error) {
    if (!cancelled)
      throw Exception(WriteFailure(error));
  }
  return !cancelled;
}

}  // namespace

void SaveZoomVideo(QWidget& parent, const TViewTexts& from, const TViewTexts& to, QSize size,
                   QString& folder) {
  const auto chosen = AskWhereToSave(
      parent, QStringLiteral("Zoomfahrt speichern"), folder,
      QStringLiteral("Videos (*.mkv *.webm *.mp4)"), QStringLiteral("mkv"),
      QStringLiteral("quendrel.mkv"), [](const QString& name) {
        if (!VideoCodecOf(name.toStdString()))
          Refuse(name, "ein Video endet auf .mkv (FFV1), .webm (VP9) oder .mp4 (H.264)");
      });
  if (!chosen)
    return;
  const QString& name = *chosen;
  const TVideoCodec codec = *VideoCodecOf(name.toStdString());
  const auto shape = AskShape(parent, size);
  if (!shape)
    return;
  // At another size the video shows the same regions, as the high-resolution save does.
  const auto first = ViewAtSize(ViewOf(from, size), shape->size.width(), shape->size.height());
  const auto last = ViewAtSize(ViewOf(to, size), shape->size.width(), shape->size.height());
  if (!first || !last)
    Refuse(name, "bei dieser Größe wird delta null");
  if (ZoomFault(*first, *last) != TZoomFault::None)
    Refuse(name, "zwischen den beiden Ansichten gibt es keine Zoomfahrt");
  const auto frames = static_cast<int>(std::lround(shape->seconds * FramesPerSecond));
  const TZoomPath path(*first, *last, std::max(frames, 2));
  if (const auto frame = FirstFrameNotDrawnWhole(path))
    Refuse(name, "Bild " + std::to_string(*frame + 1) + " der Zoomfahrt liefe über (" +
                     EOverflow().Message() + ")");
  // The dialog opens next in the folder of the last file saved, not of a save that failed.
  if (WriteVideo(parent, path, codec, name))
    folder = QFileInfo(name).absolutePath();
}

}  // namespace quendrel
