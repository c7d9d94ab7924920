#pragma once

#include <string>

namespace quendrel {

// Qt's platform plugin opens the display while the application object is made, and where it
// cannot, Qt prints its reasons and a plea to reinstall the program, then aborts the process.
// While a TDisplayOpening lives, Qt's messages are held back, and a fatal one is answered with
// the line given instead, on the standard error, and the exit status 1. Once the application
// object stands, Opened() hands the messages held back on, as Qt would have printed them.
class TDisplayOpening {
 public:
  explicit TDisplayOpening(std::string failureLine);
  ~TDisplayOpening();
  TDisplayOpening(const TDisplayOpening&) = delete;
  TDisplayOpening& operator=(const TDisplayOpening&) = delete;

  void Opened();
};

}  // namespace quendrel
