#include "EscapeCount.h"

#include "EscapeStep.h"
#include "platform/core/Exceptions.h"

namespace quendrel {

namespace {

// The iterate lives in singles, every operation on it in extended precision: each square and
// product of singles is exact, the sums round to 64 bits, and every new iterate is rounded
// to single once when it is stored. Changing any of these changes counts.
template <class TArithmetic>
int EscapeLoop(double cr, double ci, float x, float y, int count) {
  while (count < MaxIterations && !Escaped<TArithmetic>(x, y)) {
    ++count;
    if (!TryStep<TArithmetic>(x, y, cr, ci))
      return 0;
  }
  return count;
}

}  // namespace

int ContinueEscapeCount(double cr, double ci, float x, float y, int count) {
  return EscapeLoop<Extended>(cr, ci, x, y, count);
}

int SoftEscapeCount(double cr, double ci) {
  return EscapeLoop<TSoftExtended>(cr, ci, 0, 0, 0);
}

int EscapeCount(double cr, double ci) {
  const int count = ContinueEscapeCount(cr, ci, 0, 0, 0);
  if (count == 0)
    throw EOverflow();
  return count;
}

}  // namespace quendrel
