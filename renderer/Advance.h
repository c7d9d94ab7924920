#pragma once

#include <cstdint>

namespace quendrel {

// One step of a sweep's running coordinate: the sum is formed in extended precision and then
// stored into a double, so it rounds twice, exactly as the x87 unit does. Raises EOverflow when
// the sum leaves the double range.
double Advance(double coordinate, double delta);

// The coordinate after times Advances by delta in a row, each exactly as Advance makes it,
// without taking each one where a stretch of them is known to add the same amount: so that a
// side of two billion pixels is reached at once.
double AdvanceTimes(double coordinate, double delta, std::int64_t times);

}  // namespace quendrel
