# Debian's cross compiler for i386 with the multiarch libraries of the host (libpng-dev:i386,
# libmpfr-dev:i386, ...; scripts/install-deps.sh --cross i386 installs them). The programs built
# run under qemu-user, which the tests are run through, whether or not the kernel runs 32-bit
# programs itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# The C library of the cross compiler's own tree goes with the dynamic loader qemu takes from
# it, which one of a newer multiarch libc6 would hang in the first pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
