#pragma once

#include <exception>
#include <string>

namespace quendrel {

// The base of every error the program raises; it carries the text the error box shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A rejected field text.
class EConvertError : public Exception {
  using Exception::Exception;
};

// The floating-point errors of the arithmetic, each with its standard text.
class EOverflow : public Exception {
 public:
  EOverflow() : Exception("Gleitkommaüberlauf") {}
};

class EInvalidOp : public Exception {
 public:
  EInvalidOp() : Exception("Ungültige Gleitkommaoperation") {}
};

class EZeroDivide : public Exception {
 public:
  EZeroDivide() : Exception("Gleitkommadivision durch Null") {}
};

class EUnderflow : public Exception {
 public:
  EUnderflow() : Exception("Gleitkommaunterlauf") {}
};

// The silent abort: it ends a command without an error box.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation abgebrochen") {}
};

}  // namespace quendrel
