#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quendrel {

enum class TOutputFormat { Png, Counts };

// What quendrel-render was asked to do; the defaults are the window's own view.
struct TRenderOptions {
  double a = -2.3;
  double b = -1.3;
  double delta = 0.005;
  int width = 769;
  int height = 559;
  TOutputFormat format = TOutputFormat::Png;
  std::string output;  // empty: quendrel.png or quendrel.counts
  bool describe = false;
  bool help = false;
};

// A command line that cannot be used; its message names the option or value at fault.
class TUsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

TRenderOptions ParseRenderOptions(const std::vector<std::string>& arguments);

extern const char* const RenderUsage;

}  // namespace quendrel
