#include "ZoomVideo.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/WorkerThreads.h"

namespace quendrel {

namespace {

// One frame being drawn, one being encoded and one ready in between.
constexpr int Frames = 3;
// While the drawing waits for the encoder, progress is told this often.
constexpr auto ProgressInterval = std::chrono::milliseconds(50);

}  // namespace

std::uint64_t ZoomVideoMemory(int width, int height, int threads) {
  return Frames * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) +
         TBandSweep::Memory(height) + TBandSweep::CountingMemory(height, threads) +
         WorkerThreadMemory();
}

// MP4's entry measured 57 bytes a frame, the array it grows in taken along; Matroska's cue is
// 40 bytes.
std::uint64_t ZoomVideoIndexMemory(int frames) {
  constexpr std::uint64_t IndexEntryBytes = 64;
  return IndexEntryBytes * static_cast<std::uint64_t>(frames);
}

// Frame k is drawn into buffer k mod Frames once the encoder has taken frame k − Frames out of
// it; the encoder takes frame k once it is drawn.
void WriteZoomVideo(const TZoomPath& path, TVideoWriter& writer, std::FILE* file,
                    const TZoomProgress& progress, int threads, TEscapeKernel kernel) {
  const TView first = path.View(0).value();
  const auto frameBytes =
      static_cast<std::size_t>(first.width) * static_cast<std::size_t>(first.height);
  std::vector<std::vector<std::uint8_t>> buffers(Frames, std::vector<std::uint8_t>(frameBytes));
  writer.Begin(file);

  // False where the frame would not be drawn whole, which leaves it undrawn.
  const auto draw = [&](int frame) {
    const TView view = path.View(frame).value();
    const TBandSweep sweep(view.a, view.b, view.delta, view.width, view.height, kernel);
    if (sweep.Overflows())
      return false;
    sweep.CountRows(0, view.height, buffers[static_cast<std::size_t>(frame % Frames)].data(),
                    threads);
    return true;
  };

  std::mutex lock;
  std::condition_variable changed;
  int drawn = 0;
  int written = 0;
  bool stopped = false;
  std::exception_ptr failure;
  const auto encode = [&] {
    try {
      for (int frame = 0; frame < path.Frames(); ++frame) {
        {
          std::unique_lock held(lock);
          changed.wait(held, [&] { return drawn > frame || stopped; });
          if (stopped)
            return;
        }
        writer.WriteFrame(buffers[static_cast<std::size_t>(frame % Frames)].data());
        const std::lock_guard held(lock);
        ++written;
        changed.notify_all();
      }
      writer.Finish();
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard held(lock);
    stopped = true;
    changed.notify_all();
  };
  std::thread encoder;
  try {
    encoder = std::thread(encode);
  } catch (const std::system_error&) {
    // Where the process can have no thread more, the calling thread encodes each frame once it
    // has drawn it: the same video, later.
    for (int frame = 0; frame < path.Frames(); ++frame) {
      if (!draw(frame))
        throw TFrameNotDrawnWhole(frame);
      writer.WriteFrame(buffers[static_cast<std::size_t>(frame % Frames)].data());
      if (!progress(frame + 1))
        throw EAbort();
    }
    writer.Finish();
    return;
  }

  // Waits until the condition holds, the encoder has stopped or progress asks to stop, and
  // tells progress meanwhile; true where the condition holds.
  bool cancelled = false;
  const auto waitFor = [&](const auto& condition) {
    std::unique_lock held(lock);
    for (;;) {
      if (changed.wait_for(held, ProgressInterval, [&] { return condition() || stopped; }))
        return !stopped;
      const int done = written;
      held.unlock();
      if (!progress(done)) {
        cancelled = true;
        return false;
      }
      held.lock();
    }
  };
  std::optional<int> overflowing;
  for (int frame = 0; frame < path.Frames() && !cancelled; ++frame) {
    if (!waitFor([&] { return written > frame - Frames; }))
      break;
    if (!draw(frame)) {
      overflowing = frame;
      break;
    }
    int done = 0;
    {
      const std::lock_guard held(lock);
      ++drawn;
      done = written;
      changed.notify_all();
    }
    cancelled = !progress(done);
  }
  if (!cancelled && !overflowing)
    waitFor([&] { return false; });
  {
    const std::lock_guard held(lock);
    stopped = true;
    changed.notify_all();
  }
  encoder.join();
  if (failure)
    std::rethrow_exception(failure);
  if (overflowing)
    throw TFrameNotDrawnWhole(*overflowing);
  if (cancelled)
    throw EAbort();
  progress(written);
}

}  // namespace quendrel
