#include "platform/png_display.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/png_image.h"
#include "core/screen_mode.h"

namespace tabview {
namespace {

class PngDisplay : public Display {
 public:
  PngDisplay(std::string dir, PictureWritten written)
      : dir_(std::move(dir)), written_(std::move(written)) {}

  bool Offers(int16_t mode) const override { return mode == 0 || FindScreenMode(mode) != nullptr; }

  Status Show(const Framebuffer& screen, const std::string& name) override {
    std::string png;
    Status s = EncodePng(screen, &png);
    if (!s.ok()) return s;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec)
      return Status(StatusCode::kCannotWrite, dir_ + ": cannot create the picture directory: " + ec.message());
    const std::string path = (std::filesystem::path(dir_) / (name + ".png")).string();
    const std::string tmp = path + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(png.data(), static_cast<std::streamsize>(png.size()));
      out.close();
      if (!out) {
        const int e = errno;
        std::filesystem::remove(tmp, ec);
        return Status(StatusCode::kCannotWrite, path + ": cannot write the picture: " + std::strerror(e));
      }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
      const std::string why = ec.message();
      std::filesystem::remove(tmp, ec);
      return Status(StatusCode::kCannotWrite, path + ": cannot write the picture: " + why);
    }
    if (written_) written_(path);
    return Status::Ok();
  }

  void WaitForKey(bool) override {}  // nobody looks at a file waiting
  void LeaveGraphics() override {}

 private:
  std::string dir_;
  PictureWritten written_;
};

}  // namespace

std::unique_ptr<Display> MakePngDisplay(const std::string& dir, PictureWritten written) {
  return std::make_unique<PngDisplay>(dir, std::move(written));
}

}  // namespace tabview
