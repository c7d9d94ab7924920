#include "EscapeCount.h"

#include "EscapeStep.h"
#include "platform/core/Exceptions.h"

namespace quendrel {

// The iterate lives in singles, every operation on it in extended precision: each square and
// product of singles is exact, the sums round to 64 bits, and every new iterate is rounded
// to single once when it is stored. Changing any of these changes counts.
int ContinueEscapeCount(double cr, double ci, float x, float y, int count) {
  while (count < MaxIterations && !Escaped(x, y)) {
    ++count;
    if (!TryStep(x, y, cr, ci))
      return 0;
  }
  return count;
}

int EscapeCount(double cr, double ci) {
  const int count = ContinueEscapeCount(cr, ci, 0, 0, 0);
  if (count == 0)
    throw EOverflow();
  return count;
}

}  // namespace quendrel
