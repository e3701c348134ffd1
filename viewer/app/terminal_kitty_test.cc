// Kitty pictures through the built program on a pseudo-terminal: each
// chart screen is a PNG picture of at most 64 KB whose pixels are those the
// PNG display writes for the same screen.
#include <fcntl.h>
#include <png.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/child_process.h"
#include "testing/run_process.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;
using base::testkit::RunOnTerminal;
using base::testkit::ChildOutcome;

const std::string kExample = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // empty when libpng could not read it
  size_t sent = 0;            // bytes of the kitty commands that carried it
};

Picture Decode(const std::string& png) {
  Picture p;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return p;
  img.format = PNG_FORMAT_RGBA;
  p.width = static_cast<int>(img.width);
  p.height = static_cast<int>(img.height);
  p.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) p.rgba.clear();
  return p;
}

std::string Base64Decode(const std::string& text) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* at = c == '\0' ? nullptr : std::strchr(kDigits, c);
    if (at == nullptr) continue;  // '=' and anything else
    bits = (bits << 6) | static_cast<uint32_t>(at - kDigits);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<char>(bits >> count));
    }
  }
  return out;
}

// The pictures the kitty commands in `out` transmit (a=T, then chunks
// until m=0), decoded.
std::vector<Picture> KittyPictures(const std::string& out) {
  std::vector<Picture> pictures;
  std::string png;
  size_t first = 0;
  for (size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
    const size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string body = out.substr(at + 3, end - at - 3);
    const size_t semi = body.find(';');
    const std::string keys = body.substr(0, semi);
    if (keys.find("a=T") != std::string::npos) {
      png.clear();
      first = at;
    }
    if (keys.find("a=d") == std::string::npos && semi != std::string::npos) {
      png += Base64Decode(body.substr(semi + 1));
      if (keys.find("m=0") != std::string::npos) {
        pictures.push_back(Decode(png));
        pictures.back().sent = end + 2 - first;
      }
    }
    at = end + 2;
  }
  return pictures;
}

TEST(TerminalKitty, ScreensArePngPicturesOfThePngDisplaysPixels) {
  // 80x31 cells of 8x16 pixels: the 4:3 picture is 640x480, as the PNG
  // display writes it.  No keyboard: the key waits return at once.
  const ChildOutcome run = RunOnTerminal(
      [] {
        const struct winsize size = {31, 80, 640, 496};
        ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, STDIN_FILENO);
        char* env[] = {const_cast<char*>("TERM=xterm-kitty"),
                       const_cast<char*>("TABVIEW_DISPLAY=terminal"),
                       const_cast<char*>("TABVIEW_TERMINAL=kitty"), nullptr};
        execle(TABVIEW_BINARY, TABVIEW_BINARY, kExample.c_str(), static_cast<char*>(nullptr), env);
        return 127;
      },
      {});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  const std::vector<Picture> kitty = KittyPictures(run.screen);
  ASSERT_EQ(kitty.size(), 2u);

  ScratchFolder dir;
  const ProcessResult png = RunProcess({TABVIEW_BINARY, kExample}, dir.path(),
                                       {"TABVIEW_DISPLAY=png:" + dir.path()});
  ASSERT_EQ(png.exit_status, 0) << png.err;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("screen " + std::to_string(i + 1));
    std::ifstream in(dir / ("screen-" + std::to_string(i + 1) + ".png"), std::ios::binary);
    const Picture want = Decode(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_FALSE(want.rgba.empty());
    ASSERT_FALSE(kitty[i].rgba.empty());
    EXPECT_EQ(kitty[i].width, want.width);
    EXPECT_EQ(kitty[i].height, want.height);
    EXPECT_TRUE(kitty[i].rgba == want.rgba);
    EXPECT_LE(kitty[i].sent, 64u * 1024u);
  }
}

}  // namespace
}  // namespace tabview
