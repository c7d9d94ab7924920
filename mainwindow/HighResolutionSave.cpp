#include "mainwindow/HighResolutionSave.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "mainwindow/HighResolutionDialog.h"
#include "mainwindow/SaveFileDialog.h"
#include "mainwindow/SweepSettings.h"
#include "mainwindow/WholeTitle.h"
#include "mainwindow/WindowWhileSaving.h"
#include "mainwindow/WriteFailure.h"
#include "picturefile/BandedPng.h"
#include "picturefile/OutputFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "platform/qt/Application.h"
#include "renderer/BandSweep.h"
#include "renderer/ScaledView.h"

namespace quendrel {

namespace {

const QString Title = QStringLiteral("Bild in hoher Auflösung speichern");

// Raised into the writing where the user cancels it: the output file takes it as it takes any
// failure of the writing, closing what it opened and leaving the file as it was.
struct TCancelled : std::exception {};

// Tells the dialog, on the thread it belongs to, how many rows are written, and waits for its
// answer: whether the writing goes on. So the writing never runs ahead of the dialog, and a
// cancel the dialog has seen stops it at the next band.
bool GoOn(QProgressDialog& progress, int rows) {
  std::promise<bool> answer;
  QMetaObject::invokeMethod(
      &progress,
      [&] {
        progress.setValue(rows);
        answer.set_value(!progress.wasCanceled());
      },
      Qt::QueuedConnection);
  return answer.get_future().get();
}

// Draws and writes the picture on a thread of its own while the dialog's events are handled
// here; where the process can have no thread more, here, with the dialog's events handled
// between its bands. Raises what the writing raised, unless it was cancelled; false where it
// was.
bool WriteWithProgress(QWidget& owner, const TView& view, const TPngView& texts,
                       TOutputFile& output) {
  const TBandSweep sweep(view.a, view.b, view.delta, view.width, view.height, SweepKernel());
  TBandedPng png(sweep);
  QProgressDialog progress(
      QStringLiteral("%1 × %2 Bildpunkte werden gezeichnet …").arg(view.width).arg(view.height),
      QStringLiteral("Abbrechen"), 0, view.height, &owner);
  progress.setWindowTitle(Title);
  const TWindowWhileSaving window(*owner.window(), progress);
  ShowWholeTitle(progress);
  progress.setMinimumDuration(0);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.show();
  std::exception_ptr failure;
  bool cancelled = false;
  const auto write = [&](const std::function<bool(int)>& goOn) {
    try {
      output.Commit([&](std::FILE* file) {
        png.Write(file, PngViewTexts(texts), SweepThreads(), [&](int rows) {
          cancelled = !goOn(rows);
          if (cancelled)
            throw TCancelled();
        });
      });
    } catch (...) {
      failure = std::current_exception();
    }
  };
  QEventLoop loop;
  std::optional<std::thread> writer;
  try {
    writer.emplace([&] {
      write([&](int rows) { return GoOn(progress, rows); });
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    write([&](int rows) {
      progress.setValue(rows);
      QCoreApplication::processEvents();
      return !progress.wasCanceled();
    });
  }
  if (writer) {
    loop.exec();
    writer->join();
  }
  if (failure && !cancelled)
    std::rethrow_exception(failure);
  return !cancelled;
}

}  // namespace

void SaveHighResolution(QWidget& owner, const TView& view, const TPngView& texts, QString& folder) {
  const auto size = AskForHighResolution(owner, QSize(view.width, view.height));
  if (!size)
    return;
  const auto path = AskWhereToSave(
      owner, Title, folder, QStringLiteral("PNG-Bilder (*.png)"), QStringLiteral("png"),
      QStringLiteral("quendrel-%1x%2.png").arg(size->width()).arg(size->height()), RequirePngName);
  if (!path)
    return;
  Application().Dispatch([&] {
    const auto large = ViewAtSize(view, size->width(), size->height());
    const auto separator = SoleCharacterOf(texts.separator);
    const auto delta = large && separator ? ShortestText(large->delta, *separator) : std::nullopt;
    if (!delta)
      throw Exception("Bei dieser Größe wird delta null.");
    try {
      TOutputFile output(path->toStdString());
      // The dialog opens next in the folder of the last picture saved.
      if (WriteWithProgress(owner, *large, {texts.a, texts.b, *delta, texts.separator}, output))
        folder = QFileInfo(*path).absolutePath();
    } catch (const TWriteError& error) {
      throw Exception(WriteFailure(error));
    }
  });
}

}  // namespace quendrel
