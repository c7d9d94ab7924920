/*
 * Writes the raster's bytes in one call, without a header.
 */
#include "CountsFile.h"

namespace quendrel {

void WriteCounts(const TCountRaster& counts, std::FILE* file) {
  std::fwrite(counts.Counts().data(), 1, counts.Counts().size(), file);
}

}  // namespace quendrel
