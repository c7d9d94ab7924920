#include "SweepRegion.h"

#include <cstdint>

#include "EscapeCount.h"
#include "platform/core/Extended.h"

namespace quendrel {

namespace {

// The running coordinates advance by repeated addition: the sum is formed in extended
// precision and then stored into a double, so it rounds twice, exactly as the x87 unit does.
double Advance(double coordinate, double delta) {
  return StoreDouble(Extended{coordinate} + delta);
}

class TColorWriter : public TCountTarget {
 public:
  explicit TColorWriter(TPixelTarget& target) : target_(target) {}
  int Width() const override { return target_.Width(); }
  int Height() const override { return target_.Height(); }
  void SetCount(int x, int y, int count) override { target_.SetPixel(x, y, BandColor(count)); }

 private:
  TPixelTarget& target_;
};

}  // namespace

// Positions run from 1 to the width and height inclusive and are used directly as X and Y:
// column 0 and row 0 are never written and the writes at X = width and Y = height fall off
// the target. The counters are 64-bit so that a width of INT_MAX still ends.
void SweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                 TCountTarget& target) {
  double cr = a;
  const std::int64_t width = target.Width();
  for (std::int64_t column = 1; column <= width; ++column) {
    double ci = columnStart();
    const std::int64_t height = target.Height();
    for (std::int64_t row = 1; row <= height; ++row) {
      target.SetCount(static_cast<int>(column), static_cast<int>(row), EscapeCount(cr, ci));
      ci = Advance(ci, delta);
    }
    cr = Advance(cr, delta);
  }
}

void SweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                 TPixelTarget& target) {
  TColorWriter writer(target);
  SweepCounts(a, columnStart, delta, writer);
}

TSweepExtent SweepExtent(double a, double b, double delta, int width, int height) {
  TSweepExtent extent{a, b};
  for (int column = 2; column <= width; ++column)
    extent.lastReal = Advance(extent.lastReal, delta);
  for (int row = 2; row <= height; ++row)
    extent.lastImaginary = Advance(extent.lastImaginary, delta);
  return extent;
}

}  // namespace quendrel
