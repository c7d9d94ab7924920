/*
 * Splits a pattern at its one number field into the text before and after, %% already reduced to
 * %, so that Name only pads the number and joins the parts.
 */
#include "FramePattern.h"

#include <cctype>

namespace quendrel {

std::optional<TFramePattern> TFramePattern::Parse(std::string_view text) {
  TFramePattern pattern;
  bool numbered = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string& part = numbered ? pattern.after_ : pattern.before_;
    if (text[i] != '%') {
      part += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      part += '%';
      ++i;
      continue;
    }
    if (numbered)
      return std::nullopt;
    std::size_t at = i + 1;
    if (at < text.size() && text[at] == '0') {
      pattern.zeros_ = true;
      ++at;
    }
    const std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           at - digits < 2)
      pattern.width_ = pattern.width_ * 10 + (text[at++] - '0');
    // In %123d the loop above stops after 12, so the 3 stands where the letter must be.
    if (at >= text.size() || (text[at] != 'd' && text[at] != 'i' && text[at] != 'u'))
      return std::nullopt;
    numbered = true;
    i = at;
  }
  if (!numbered)
    return std::nullopt;
  return pattern;
}

std::string TFramePattern::Name(int number) const {
  std::string digits = std::to_string(number);
  // Width 5 and number 7 insert four characters; a longer number stays whole, and the unsigned
  // subtraction cannot wrap.
  if (std::ssize(digits) < width_)
    digits.insert(0, static_cast<std::size_t>(width_) - digits.size(), zeros_ ? '0' : ' ');
  return before_ + digits + after_;
}

}  // namespace quendrel
