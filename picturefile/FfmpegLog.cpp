/*
 * Hooks into FFmpeg's log and holds its latest error text in one mutex-guarded string, which a
 * later failure report takes out and so empties.
 */
#include "FfmpegLog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace quendrel {

namespace {

std::mutex loggedLock;
std::string lastLogged;

void KeepLastError(void*, int level, const char* format, va_list arguments) {
  // Lower levels are graver, so fatal and panic messages pass too.
  if (level > AV_LOG_ERROR)
    return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  std::string text = line;
  // A logged "failed. \n" is kept as "failed".
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  text.erase(0, text.find_first_not_of(' '));
  const std::lock_guard lock(loggedLock);
  lastLogged = text;
}

}  // namespace

void KeepFfmpegQuiet() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_callback(KeepLastError); });
}

std::string FfmpegErrorText(int error) {
  {
    const std::lock_guard lock(loggedLock);
    // Empty too after a message of nothing but spaces, dots and newlines.
    if (!lastLogged.empty())
      return std::exchange(lastLogged, std::string());
  }
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace quendrel
