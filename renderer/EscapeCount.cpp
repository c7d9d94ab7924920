/*
 * Runs the escape-time loop in whichever extended arithmetic Extended is, or always in software,
 * with an overflow passed on as count 0 until EscapeCount throws.
 */
#include "EscapeCount.h"

#include "EscapeStep.h"
#include "SoftEscapeLoop.h"
#include "platform/core/Exceptions.h"

namespace quendrel {

int ContinueEscapeCount(double cr, double ci, float x, float y, int count) {
  if constexpr (std::is_same_v<Extended, TSoftExtended>)
    return SoftContinueEscapeCount(cr, ci, x, y, count);
  else
    return EscapeLoop(cr, ci, x, y, count);
}

int SoftEscapeCount(double cr, double ci) {
  return SoftContinueEscapeCount(cr, ci, 0, 0, 0);
}

int EscapeCount(double cr, double ci) {
  const int count = ContinueEscapeCount(cr, ci, 0, 0, 0);
  // The iterate 0 passes the loop test, so a finished count is at least 1 and 0 is free to mean
  // overflow.
  if (count == 0)
    throw EOverflow();
  return count;
}

}  // namespace quendrel
