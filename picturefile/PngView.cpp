#include "PngView.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace quendrel {

std::vector<TPngText> PngViewTexts(const TPngView& view) {
  return {{PngViewKeyA, view.a},
          {PngViewKeyB, view.b},
          {PngViewKeyDelta, view.delta},
          {PngViewKeySeparator, view.separator}};
}

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw std::runtime_error("cannot read a view from " + path + ": " + reason);
}

// libpng reports its errors through a longjmp; they end the reading here, named by the message.
std::map<std::string, std::string> TextsOf(std::FILE* file, const std::string& path) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::bad_alloc();
  }
  std::map<std::string, std::string> texts;
  std::string failure;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int i = 0; i < count; ++i)
      texts[chunks[i].key] =
          std::string(chunks[i].text,
                      chunks[i].itxt_length > 0 ? chunks[i].itxt_length : chunks[i].text_length);
  } else {
    failure = "it is no readable PNG";
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!failure.empty())
    Refuse(path, failure);
  return texts;
}

}  // namespace

// The texts come ahead of the picture, so reading stops before it.
TPngView ReadPngView(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file)
    Refuse(path, std::strerror(errno));
  unsigned char signature[8];
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    Refuse(path, "it is no PNG");
  std::rewind(file.get());
  const std::map<std::string, std::string> texts = TextsOf(file.get(), path);
  const auto text = [&](const char* key) {
    const auto found = texts.find(key);
    if (found == texts.end())
      Refuse(path, std::string("it has no text '") + key + "'");
    return found->second;
  };
  return {text(PngViewKeyA), text(PngViewKeyB), text(PngViewKeyDelta), text(PngViewKeySeparator)};
}

}  // namespace quendrel
