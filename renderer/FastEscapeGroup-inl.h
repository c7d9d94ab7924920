// The group of points that the vector kernel of FastEscapeVector.cpp runs together, for each
// instruction set Highway compiles it for. Included once per instruction set, as Highway
// compiles that file: the guard flips with HWY_TARGET_TOGGLE.

#if defined(QUENDREL_RENDERER_FAST_ESCAPE_GROUP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUENDREL_RENDERER_FAST_ESCAPE_GROUP_INL_H_
#undef QUENDREL_RENDERER_FAST_ESCAPE_GROUP_INL_H_
#else
#define QUENDREL_RENDERER_FAST_ESCAPE_GROUP_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace quendrel::kernels::HWY_NAMESPACE {

// The vectors of a fixed number of 64-bit double lanes that the kernel keeps in arrays.
#if HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

namespace group {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

constexpr int Lanes = static_cast<int>(hn::MaxLanes(D()));
// A group of eight points. Two AVX2 vectors keep their values and the turn's constants in the
// sixteen registers and measured faster than three or four, whose values the compiler keeps in
// memory; a small group also leaves fewer lanes idle until its last point stops. NEON, half as
// wide, runs four vectors in its thirty-two registers.
constexpr int GroupSize = 8;
constexpr int Vectors = GroupSize / Lanes;
static_assert(Vectors * Lanes == GroupSize);

// The points of one vector, doubled, in memory: their values at the turn the group has
// reached, and those the last turn started from, from which a turn that some lane could not
// prove is taken again. count holds MaxIterations until the lane stops; active and counted
// hold all ones in the lanes still going and in those whose count the vector gives. Plain
// arrays rather than vectors, so that the group needs no constructor of the instruction set's.
struct TPoints {
  HWY_ALIGN double x[Lanes];
  HWY_ALIGN double y[Lanes];
  HWY_ALIGN double ci[Lanes];
  HWY_ALIGN double lastX[Lanes];
  HWY_ALIGN double lastY[Lanes];
  HWY_ALIGN std::int64_t count[Lanes];
  HWY_ALIGN std::int64_t active[Lanes];
  HWY_ALIGN std::int64_t counted[Lanes];
};

HWY_INLINE V Load(const double* values) {
  return hn::Load(D(), values);
}

HWY_INLINE void Store(V vector, double* values) {
  hn::Store(vector, D(), values);
}

HWY_INLINE M LoadLanes(const std::int64_t* lanes) {
  return hn::RebindMask(D(), hn::MaskFromVec(hn::Load(DI(), lanes)));
}

HWY_INLINE void StoreLanes(M mask, std::int64_t* lanes) {
  hn::Store(hn::VecFromMask(DI(), hn::RebindMask(DI(), mask)), DI(), lanes);
}

HWY_INLINE M NoLanes() {
  return hn::FirstN(D(), 0);
}

// The lanes of mask as bits, lane 0 lowest.
HWY_INLINE unsigned LaneBits(M mask) {
  std::uint8_t bits[8] = {};
  hn::StoreMaskBits(D(), mask, bits);
  return bits[0];
}

HWY_INLINE int LaneCount(M mask) {
  return static_cast<int>(hn::CountTrue(D(), mask));
}

}  // namespace group

#endif  // HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

}  // namespace quendrel::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
