#include "platform/png_display.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/png_image.h"
#include "files/posix_files.h"
#include "core/screen_mode.h"

namespace tabview {
namespace {

// Ok, or kCannotWrite naming `path` and errno's reason.
Status WriteFailure(const std::string& path, int error) {
  return ErrnoStatus(StatusCode::kCannotWrite, path + ": cannot write the picture", error);
}

// Makes the folder `dir` with the folders above it that are missing; 0, or
// the errno of the failure (ENOTDIR where a part of the path is no folder).
int MakeDirectories(const std::string& dir) {
  if (dir.empty()) return EINVAL;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t last = dir.find_last_not_of('/');
  if (last == std::string::npos) return 0;  // the root
  const size_t slash = dir.find_last_of('/', last);
  if (slash != std::string::npos && slash != 0)
    if (const int e = MakeDirectories(dir.substr(0, slash)); e != 0) return e;
  if (::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) return 0;
  return errno;
}

// `file` in the folder `dir` ("" is the current one).
std::string Joined(const std::string& dir, const std::string& file) {
  if (dir.empty()) return file;
  return dir.back() == '/' ? dir + file : dir + "/" + file;
}

// Writes `bytes` to the file at `path`, made anew or emptied; 0, or the
// errno of the failure (the file may then stand, in part).
int WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (const int e = base::WriteAllAt(fd, bytes.data(), bytes.size(), 0); e != 0) {
    ::close(fd);
    return e;
  }
  return ::close(fd) == 0 ? 0 : errno;
}

// Puts the complete file `tmp` in place as `path`; on failure `tmp` is gone
// and an earlier `path` is as it was.  An earlier ordinary file is first
// moved aside to `path`.old and removed only once `tmp` has its name: ext4
// writes out a file's data at once when it is renamed over another (about
// 0.3 ms a picture), and not when its new name is free.
Status PutInPlace(const std::string& tmp, const std::string& path) {
  struct stat st;
  const bool earlier = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::string aside = path + ".old";
  if (earlier && ::rename(path.c_str(), aside.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return WriteFailure(path, e);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    if (earlier) ::rename(aside.c_str(), path.c_str());
    ::unlink(tmp.c_str());
    return WriteFailure(path, e);
  }
  // The new picture stands; an aside copy that cannot be removed stays.
  if (earlier) ::unlink(aside.c_str());
  return Status::Ok();
}

class PngDisplay : public Display {
 public:
  PngDisplay(std::string dir, PictureWritten written)
      : dir_(std::move(dir)), written_(std::move(written)) {}

  bool Offers(int16_t mode) const override { return mode == 0 || FindScreenMode(mode) != nullptr; }

  Status Show(const Framebuffer& screen, const std::string& name) override {
    std::string png;
    Status s = encoder_.Encode(screen, &png);
    if (!s.ok()) return s;
    if (const int e = MakeDirectories(dir_); e != 0)
      return ErrnoStatus(StatusCode::kCannotWrite,
                         dir_ + ": cannot create the picture directory", e);
    const std::string path = Joined(dir_, name + ".png");
    const std::string tmp = path + ".tmp";
    if (const int e = WriteWhole(tmp, png); e != 0) {
      ::unlink(tmp.c_str());
      return WriteFailure(path, e);
    }
    if (Status put = PutInPlace(tmp, path); !put.ok()) return put;
    if (written_) written_(path);
    return Status::Ok();
  }

  void WaitForKey(bool) override {}  // nobody looks at a file waiting
  void LeaveGraphics() override {}

 private:
  std::string dir_;
  PictureWritten written_;
  PngEncoder encoder_;  // its working memory kept from picture to picture
};

}  // namespace

std::unique_ptr<Display> MakePngDisplay(const std::string& dir, PictureWritten written) {
  return std::make_unique<PngDisplay>(dir, std::move(written));
}

}  // namespace tabview
