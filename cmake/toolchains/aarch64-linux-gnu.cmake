# Debian's cross compiler for arm64 with the multiarch libraries of the host (libpng-dev:arm64,
# libmpfr-dev:arm64, ...; scripts/install-deps.sh --cross arm64 installs them). The programs
# built run under qemu-user, which the tests are run through.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The C library of the cross compiler's own tree goes with the dynamic loader qemu takes from
# it, which one of a newer multiarch libc6 would hang in the first pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
