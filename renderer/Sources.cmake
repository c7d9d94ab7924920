# The renderer's sources, and the instruction sets its vector kernels are compiled for: read by
# the program's build and by the fuzz targets' own project, so that both build the same code.
set(quendrel_renderer_sources
  Advance.cpp Advance.h
  BandColor.h
  BandSweep.cpp BandSweep.h
  CountTarget.h
  EscapeCount.cpp EscapeCount.h
  EscapeStep.h
  FastEscape.cpp FastEscape.h
  FastEscapeKernels.h
  FastEscapeGroup-inl.h
  FastEscapeRepeats-inl.h
  FastEscapeVector.cpp
  KernelChoice.cpp KernelChoice.h
  ParallelSweep.cpp ParallelSweep.h
  PrecisionLimit.cpp PrecisionLimit.h
  Raster.cpp Raster.h
  ReadableView.cpp ReadableView.h
  RowImaginaryParts.cpp RowImaginaryParts.h
  ScaledView.cpp ScaledView.h
  SoftEscapeLoop.cpp SoftEscapeLoop.h
  SweepRegion.cpp SweepRegion.h
  SweepThreads.cpp SweepThreads.h
  ViewGeometry.cpp ViewGeometry.h
  WorkerThreads.cpp WorkerThreads.h
  ZoomPath.cpp ZoomPath.h)

# FastEscapeVector.cpp is one source for every vector instruction set but AVX-512: Highway
# compiles it for each of them in the one translation unit and marks each copy's functions for
# its instruction set, so it needs no flags of its own. The AVX-512 kernel is written for x86
# alone and compiled for its instruction set; everything else stays portable. Source properties
# hold in the directory that sets them, which is the one that includes this file.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  list(APPEND quendrel_renderer_sources FastEscapeAvx512.cpp)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/FastEscapeAvx512.cpp APPEND PROPERTY
    COMPILE_OPTIONS -mavx512f -mavx512dq -mavx512vl -mfma)
endif()
list(TRANSFORM quendrel_renderer_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
