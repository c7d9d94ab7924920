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
  ParallelSweep.cpp ParallelSweep.h
  Raster.cpp Raster.h
  RowImaginaryParts.cpp RowImaginaryParts.h
  SoftEscapeLoop.cpp SoftEscapeLoop.h
  SweepRegion.cpp SweepRegion.h
  SweepThreads.cpp SweepThreads.h
  ViewGeometry.cpp ViewGeometry.h)

# The vector kernels are x86's: each is compiled for its own instruction set and only called
# where the processor has it; everything else stays portable. Source properties hold in the
# directory that sets them, which is the one that includes this file.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  list(APPEND quendrel_renderer_sources FastEscapeAvx2.cpp FastEscapeAvx512.cpp)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/FastEscapeAvx2.cpp APPEND PROPERTY
    COMPILE_OPTIONS -mavx2 -mfma)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/FastEscapeAvx512.cpp APPEND PROPERTY
    COMPILE_OPTIONS -mavx512f -mavx512dq -mavx512vl -mfma)
endif()
list(TRANSFORM quendrel_renderer_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
