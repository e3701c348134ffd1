// A private X server (Xvfb) for window tests: it picks a free display
// number itself and is stopped by its process id when the object ends.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tabview {

class XvfbServer {
 public:
  // A `width` x `height` x 24 screen; null when Xvfb cannot start.
  static std::unique_ptr<XvfbServer> Start(int width, int height);
  ~XvfbServer();

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

}  // namespace tabview
