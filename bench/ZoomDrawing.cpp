// The drawing of a zoom's frames alone, on all threads as quendrel-render draws them for a video,
// without writing anything: what the whole processes of bench/quendrel-zoom-video-bench.sh are held
// against.
//   build/bench/quendrel-zoom-drawing WIDTH HEIGHT FRAMES A B DELTA TO-A TO-B TO-DELTA

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "renderer/BandSweep.h"
#include "renderer/SweepThreads.h"
#include "renderer/ZoomPath.h"

int main(int argc, char** argv) {
  using namespace quendrel;
  if (argc != 10) {
    std::fputs("usage: quendrel-zoom-drawing WIDTH HEIGHT FRAMES A B DELTA TO-A TO-B TO-DELTA\n",
               stderr);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  const TZoomPath path({std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]), width, height},
                       {std::atof(argv[7]), std::atof(argv[8]), std::atof(argv[9]), width, height},
                       std::atoi(argv[3]));
  std::vector<std::uint8_t> counts(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
  const int threads = DefaultSweepThreads();
  std::uint64_t sum = 0;
  for (int frame = 0; frame < path.Frames(); ++frame) {
    const TView view = path.View(frame).value();
    TBandSweep(view.a, view.b, view.delta, width, height)
        .CountRows(0, height, counts.data(), threads);
    sum += counts[counts.size() / 2];
  }
  std::printf("%llu\n", static_cast<unsigned long long>(sum));
  return 0;
}
