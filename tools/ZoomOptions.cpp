/*
 * Collects the texts of a zoom's options, then turns them into the last view, the number of frames
 * and the output's name. ParseZoomOption runs while the command line is read and converts nothing,
 * as the separator and the frame rate may still follow. FinishZoomOptions runs once the first view
 * is settled, and does the converting and checking. FirstZoomView and LastZoomView then give the
 * zoom's two ends from the finished options.
 */
#include "ZoomOptions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "picturefile/VideoCodec.h"
#include "renderer/ZoomPath.h"
#include "tools/FramePattern.h"
#include "tools/OutputFormat.h"
#include "tools/RenderOptions.h"

namespace quendrel {

// Printed between the formats and the remaining options. The column is kept by hand here, so it
// has to match the UsageColumn of RenderOptions.cpp.
const char* const ZoomUsage =
    R"(  --to-a NUMBER       draw a zoom, frame by frame, from the view above to the view
  --to-b NUMBER       of --to-a, --to-b and --to-delta (each, where not given, the
  --to-delta NUMBER   first view's), read with the same separator
  --to-view FILE      take the zoom's last view from a PNG, as --view-of does the first;
                      --to-a, --to-b and --to-delta override it
  --frames N          the zoom's number of frames, 2 to 2147483647
  --seconds S         or its length in seconds, at --fps frames a second
  --fps F             frames a second of a video, 1 to 1000 (default 30)
)";

// Begins with a newline, which sets the notes off by a blank line from the text printed before
// them.
const char* const ZoomNotes = R"(
A zoom goes from the first view to the last with the step changing by one factor from
frame to frame, about the point that both views show at the same pixel (where there is
none near, the picture moves at a steady speed); the first frame is exactly the first
view, the last exactly the last, and every frame's view is written in the shortest texts
of its numbers. -o names what it is written to: FILE.mkv is FFV1, lossless, in RGB;
FILE.webm is VP9 in 4:2:0, FILE.mp4 H.264 in 4:2:0 (in 4:4:4 where a side is odd, so that
it decodes to that size). Beside a video, FILE.views lists the frames' views, a line a
frame ("a b delta", with a decimal point), from which quendrel-render draws any frame
again. A name with one number field, such as frames/%05d.png, gives a file a frame of the
--format asked for, numbered from 1, a PNG naming its view. Without -o a zoom goes to
quendrel.mkv. A video and its list appear together once both are complete,
or not at all; each PNG of a sequence appears whole as soon as it is done, and a sequence
cut short keeps the frames before and says how many. The frames' views are taken as they
are drawn, so any length starts at once; on a terminal a progress line tells the frames
done, frames a second and the time left. --describe prints the list of the views. A zoom
that cannot be drawn whole (a frame that would overflow), a codec that FFmpeg lacks or a
size it does not take exit with 2.
)";

namespace {

// The limit is also written out in the help and in the message for --fps, which have to change
// with it.
constexpr int MostFramesPerSecond = 1000;

// Takes a whole number from least to most, both included. The text must be used up to its end, so
// "30 " and 30x are refused, and so is +30, as from_chars takes no plus sign. The last parameter
// ends the message and has to name the same range.
int ParseWhole(const std::string& name, const std::string& text, int least, int most,
               const std::string& what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most)
    throw TUsageError(name + ": '" + text + "' is not " + what);
  return value;
}

// The frames a length in seconds takes, the nearest whole number.
int FramesOfSeconds(const std::string& text, int fps) {
  double seconds = 0;
  // from_chars reads a decimal point whatever --separator says. It also takes inf and nan, which
  // is why the value is tested for being finite.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(seconds) || seconds <= 0)
    throw TUsageError("--seconds: '" + text + "' is not a length in seconds");
  // At 30 frames a second, 2.51 s make 75.3 and so 75 frames; 0.06 s make 1.8 and pass as 2, while
  // 0.04 s make 1.2, which rounds to 1 and is refused.
  const double frames = std::round(seconds * fps);
  if (frames < 2)
    throw TUsageError("--seconds: " + text + " s at " + std::to_string(fps) +
                      " frames a second make fewer than 2 frames, the least a zoom takes");
  // Compared as a double, before the cast, because casting a value that an int cannot hold is
  // undefined.
  if (frames > std::numeric_limits<int>::max())
    throw TUsageError("--seconds: " + text + " s at " + std::to_string(fps) +
                      " frames a second make more than 2147483647 frames, the most a zoom takes");
  return static_cast<int>(frames);
}

void CheckOutput(const std::string& output) {
  if (VideoCodecOf(output) || TFramePattern::Parse(output))
    return;
  throw TUsageError(
      "-o: a zoom is written to a video ending in .mkv, .webm or .mp4, or to "
      "PNGs named by a pattern with one number field (frames/%05d.png), not '" +
      output + "'");
}

}  // namespace

// Calls takeValue only once the name has matched. It may use up the next argument, which must not
// happen for an option that is not a zoom's.
bool ParseZoomOption(const std::string& name, const std::function<std::string()>& takeValue,
                     TZoomOptions& zoom) {
  const std::pair<const char*, std::optional<std::string> TZoomOptions::*> options[] = {
      {"--to-a", &TZoomOptions::toA},           {"--to-b", &TZoomOptions::toB},
      {"--to-delta", &TZoomOptions::toDelta},   {"--to-view", &TZoomOptions::toView},
      {"--frames", &TZoomOptions::frames},      {"--seconds", &TZoomOptions::seconds},
      {"--fps", &TZoomOptions::framesPerSecond}};
  for (const auto& [option, given] : options)
    if (name == option) {
      zoom.*given = takeValue();
      return true;
    }
  return false;
}

// Needs the first view's numbers, the size and the separator's text to be final, as it copies from
// them or reads by them. Without a zoom it sets nothing but asked, and leaves the output's name to
// the caller.
void FinishZoomOptions(TRenderOptions& options, const TNumberReader& parseNumber) {
  TZoomOptions& zoom = options.zoom;
  // A length or a frame rate alone does not ask for a zoom; it is refused below instead of being
  // ignored.
  zoom.asked = zoom.toA || zoom.toB || zoom.toDelta || zoom.toView;
  if (!zoom.asked) {
    for (const auto& [given, option] :
         {std::pair{&zoom.frames, "--frames"}, std::pair{&zoom.seconds, "--seconds"},
          std::pair{&zoom.framesPerSecond, "--fps"}})
      if (*given)
        throw TUsageError(std::string(option) +
                          ": no zoom is asked for (--to-a, --to-b, --to-delta or --to-view)");
    return;
  }
  // The last view is read as the first is: a number given, else the PNG's, else the first
  // view's own.
  std::optional<TPngView> file;
  if (zoom.toView) {
    try {
      file = ReadPngView(*zoom.toView);
    } catch (const std::runtime_error& error) {
      throw TUsageError(std::string("--to-view: ") + error.what());
    }
  }
  // A number from the command line is read with the first view's separator, one from the PNG with
  // the PNG's own, so a PNG written with commas can end a zoom whose options use points.
  const auto number = [&](const std::optional<std::string>& given, std::string TPngView::*text,
                          double first, double& value) {
    if (given)
      value = parseNumber(*given, options.texts.separator);
    else if (file)
      value = parseNumber(*file.*text, file->separator);
    else
      value = first;
  };
  number(zoom.toA, &TPngView::a, options.a, zoom.lastA);
  number(zoom.toB, &TPngView::b, options.b, zoom.lastB);
  number(zoom.toDelta, &TPngView::delta, options.delta, zoom.lastDelta);

  switch (ZoomFault(FirstZoomView(options), LastZoomView(options))) {
    case TZoomFault::None:
    // Cannot come up here, as both views are built with the same width and height from the
    // options.
    case TZoomFault::SizesDiffer:
      break;
    case TZoomFault::StepNotNormal:
      throw TUsageError(
          "--to-delta: a zoom takes steps that are normal numbers, neither 0 nor "
          "subnormal, in both views");
    case TZoomFault::OppositeSteps:
      throw TUsageError(
          "--to-delta: the two views' steps have opposite signs, and no zoom "
          "turns a picture round");
  }

  // The rate has to be known before the length, since --seconds is multiplied by it: 10 s at --fps
  // 60 are 600 frames, but would be 300 at the default of 30.
  if (zoom.framesPerSecond)
    zoom.fps = ParseWhole("--fps", *zoom.framesPerSecond, 1, MostFramesPerSecond,
                          "a number of frames a second from 1 to 1000");
  if (zoom.frames && zoom.seconds)
    throw TUsageError("--frames and --seconds: a zoom's length is given by one of them");
  if (zoom.frames)
    zoom.frameCount = ParseWhole("--frames", *zoom.frames, 2, std::numeric_limits<int>::max(),
                                 "a number of frames from 2 to 2147483647");
  else if (zoom.seconds)
    zoom.frameCount = FramesOfSeconds(*zoom.seconds, zoom.fps);
  else
    throw TUsageError("a zoom needs its length: --frames N or --seconds S");

  // Filled in before the check, which the default name then passes as a video, and before
  // ParseRenderOptions would put in the format's default file.
  if (options.output.empty())
    options.output = "quendrel.mkv";
  CheckOutput(options.output);
  // The first entry of OutputFormats is also the default, so a video passes where --format was
  // left out or names that entry. Files named by a pattern may have any of the formats.
  if (VideoCodecOf(options.output) && options.format != &OutputFormats.front()) {
    const std::string format = options.format->name;
    throw TUsageError("--format " + format + ": a video holds pictures; a zoom's " + format +
                      " go to files named by a pattern with one number field (frames/%05d." +
                      format + ")");
  }
}

TView FirstZoomView(const TRenderOptions& options) {
  return {options.a, options.b, options.delta, options.width, options.height};
}

// Holds the zoom's end only after FinishZoomOptions; until then the three numbers are 0. The size
// is the first view's, as a zoom has no size of its own for its end.
TView LastZoomView(const TRenderOptions& options) {
  const TZoomOptions& zoom = options.zoom;
  return {zoom.lastA, zoom.lastB, zoom.lastDelta, options.width, options.height};
}

}  // namespace quendrel
