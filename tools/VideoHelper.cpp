#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/ZoomRender.h"

namespace quendrel {

namespace {

constexpr const char* HelperName = "quendrel-render-video";

std::string FolderOfThisProgram() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0)
    throw std::runtime_error(std::string("cannot find the program's own folder: ") +
                             std::strerror(errno));
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/'));
}

// FFV1 allocates and zeroes, at its first frame, a packet for the largest frame it could ever
// write, some 157 bytes a pixel. Faulted in 4 KiB pages, that alone took longer than drawing
// a 1920 × 1080 zoom of 60 frames; glibc's malloc asks the kernel for transparent huge pages for
// its large blocks where its tunable says so. A choice of the user's own stands.
void AskForHugePages() {
  constexpr const char* Tunable = "glibc.malloc.hugetlb";
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const std::string given = tunables ? tunables : "";
  if (given.find(Tunable) != std::string::npos)
    return;
  const std::string asked = std::string(Tunable) + "=1";
  setenv("GLIBC_TUNABLES", given.empty() ? asked.c_str() : (given + ":" + asked).c_str(), 1);
}

}  // namespace

// Beside quendrel-render in the build tree; where it is installed, in the folder the build
// names relative to it.
void RenderZoomVideo(const TRenderOptions&, const TZoomPath&, TVideoCodec, char** arguments) {
  const std::string folder = FolderOfThisProgram();
  for (const std::string& helper :
       {folder + "/" + HelperName, folder + "/" QUENDREL_HELPER_FOLDER "/" + HelperName}) {
    if (access(helper.c_str(), X_OK) == 0) {
      AskForHugePages();
      execv(helper.c_str(), arguments);
      throw std::runtime_error("cannot run " + helper + ": " + std::strerror(errno));
    }
  }
  throw std::runtime_error(std::string("cannot write videos: ") + HelperName +
                           " is not installed beside quendrel-render");
}

}  // namespace quendrel
