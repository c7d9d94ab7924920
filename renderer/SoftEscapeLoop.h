#pragma once

namespace quendrel {

// ContinueEscapeCount in the software extended arithmetic, with the same result: the loop that
// every point runs on a processor without the x87 unit.
int SoftContinueEscapeCount(double cr, double ci, float x, float y, int count);

}  // namespace quendrel
