#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendrel {

// A file name that numbers the frames of a zoom as printf would: one number field, %d, %5d or
// %05d (a width of up to two digits, with leading zeros where it starts with 0; %i and %u
// alike), and %% for a % itself. The pattern is never handed to printf.
class TFramePattern {
 public:
  // Nothing where the text has no number field, more than one, or any other use of %.
  static std::optional<TFramePattern> Parse(std::string_view text);

  // The name of the frame with this number, 0 or more.
  std::string Name(int number) const;

 private:
  TFramePattern() = default;

  std::string before_;
  std::string after_;
  int width_ = 0;
  bool zeros_ = false;
};

}  // namespace quendrel
