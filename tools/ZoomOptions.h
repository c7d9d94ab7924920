#pragma once

#include <functional>
#include <optional>
#include <string>

#include "picturefile/PngView.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {

struct TRenderOptions;

// What quendrel-render was asked of a zoom: the view it ends on and its length. A zoom is
// asked for where the view it ends on is given in any part.
struct TZoomOptions {
  // As given on the command line.
  std::optional<std::string> toA, toB, toDelta, toView, frames, seconds, framesPerSecond;

  bool asked = false;
  double lastA = 0;
  double lastB = 0;
  double lastDelta = 0;
  int frameCount = 0;
  int fps = 30;
};

// Takes the option where it is one of a zoom's, its value by takeValue; false where it is none.
bool ParseZoomOption(const std::string& name, const std::function<std::string()>& takeValue,
                     TZoomOptions& zoom);

// Reads a number's text written with the separator given as a text, as the first view's are read.
using TNumberReader = std::function<double(const std::string& text, const std::string& separator)>;

// Reads what the zoom options give once the first view is known, and checks them: the views,
// the number of frames and the output's name, which is then a video's (.mkv, .webm, .mp4) or a
// pattern for numbered PNGs. Raises TUsageError naming the option at fault.
void FinishZoomOptions(TRenderOptions& options, const TNumberReader& parseNumber);

// The first and the last view of the zoom the options ask for.
TView FirstZoomView(const TRenderOptions& options);
TView LastZoomView(const TRenderOptions& options);

// What --help says of the zoom's options, and of zooms after all the options.
extern const char* const ZoomUsage;
extern const char* const ZoomNotes;

}  // namespace quendrel
