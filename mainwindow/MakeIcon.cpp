// Draws the program's icon: the whole set, square, with the renderer's own arithmetic and
// colours. The sweep never writes its first row and column, so the picture is swept one pixel
// larger and cut from (1, 1).

#include <cstdio>
#include <exception>
#include <string>

#include "picturefile/OutputFile.h"
#include "picturefile/PngFile.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

int main(int argc, char** argv) {
  using namespace quendrel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quendrel-icon SIZE FILE\n");
    return 2;
  }
  try {
    const int size = std::stoi(argv[1]);
    const double span = 2.7;
    TCountRaster swept(size + 1, size + 1);
    SweepCounts(
        -2.1, [span] { return -span / 2; }, span / size, swept);
    TCountRaster icon(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        icon.SetCount(x, y, swept.Count(x + 1, y + 1));
    TOutputFile(argv[2]).Commit([&](std::FILE* file) { WritePng(icon, file); });
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quendrel-icon: %s\n", error.what());
    return 1;
  }
}
