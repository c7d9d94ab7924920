// Preloaded into quendrel-render, makes FFmpeg lack the encoder that NO_ENCODER names, as a
// build of FFmpeg without it would; every other is found as it is.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

struct AVCodec;

extern "C" const AVCodec* avcodec_find_encoder_by_name(const char* name) {
  const char* missing = std::getenv("NO_ENCODER");
  if (missing && std::strcmp(name, missing) == 0)
    return nullptr;
  using TFind = const AVCodec* (*)(const char*);
  static const auto next =
      reinterpret_cast<TFind>(dlsym(RTLD_NEXT, "avcodec_find_encoder_by_name"));
  return next(name);
}
