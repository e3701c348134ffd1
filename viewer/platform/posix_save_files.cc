// The save dialogue's file operations on a POSIX file system.
//
// A move never replaces a file: renameat2(RENAME_NOREPLACE) where the file
// system offers it, else link() and unlink(), else an empty placeholder made
// with O_EXCL that rename() then replaces.  A destination on another file
// system (EXDEV) is moved for real: the table is copied to a hidden file
// beside the destination, flushed, read back and compared, given the
// destination name without replacing anything, and only then is the
// original removed.  While the copy is made, the exit guard holds it: the
// signals that end a process (Ctrl-C, SIGTERM, SIGHUP, Ctrl-\) first remove
// the partial copy, then do what they did before.  A crash or a power loss at any point
// leaves the original in place, and at worst a hidden copy as well
// (".NAME.tabview-XXXXXX" beside the destination NAME).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/name_match.h"
#include "files/posix_files.h"
#include "guard/exit_guard.h"
#include "platform/posix_disk.h"
#include "platform/posix_save_files.h"
#include "table/table_format.h"

namespace tabview {

namespace {

Status WriteFailure(const std::string& what, int err) {
  return ErrnoStatus(StatusCode::kCannotWrite, what, err);
}

int RenameNoReplace(const std::string& from, const std::string& to,
                    const PosixSaveFilesLimits& limits) {
  return base::RenameNoReplace(from, to, {limits.no_rename_noreplace, limits.no_hard_links});
}

// Reads up to `size` bytes at `offset`; the count, or -1 with errno set.
ssize_t ReadSome(int fd, char* data, size_t size, off_t offset) {
  for (;;) {
    ssize_t n = pread(fd, data, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// The hidden file a copy goes to, removed by the ending signals for as long
// as this lives (one at a time).  The handlers are put back, and the file
// is no longer removed by a signal, when it is destroyed or Keep() says so.
class PartialCopy {
 public:
  PartialCopy() = default;
  PartialCopy(const PartialCopy&) = delete;
  PartialCopy& operator=(const PartialCopy&) = delete;
  ~PartialCopy() { Keep(); }

  // Creates a new file from the mkostemp pattern `pattern`; its descriptor,
  // or -1 with errno set (nothing created).
  int Create(const std::string& pattern) {
    path_ = pattern;
    const int fd = base::CreateGuardedTempFile(path_.data());
    guarded_ = fd >= 0;
    return fd;
  }
  const std::string& path() const { return path_; }

  // From now on a signal leaves the file (or what has its name) alone.
  void Keep() {
    if (guarded_) base::UnguardTempFile();
    guarded_ = false;
  }

 private:
  bool guarded_ = false;
  std::string path_;
};

// Copies `from` to a hidden file beside `to`, checks the copy, gives it the
// name `to` and removes `from`.  After a failure, or a signal that ends the
// process during the copy, `from` is untouched and neither `to` nor the
// hidden file exists.
Status MoveAcross(const std::string& from, const std::string& to,
                  const PosixSaveFilesLimits& limits) {
  const std::string what = "cannot move " + from + " to " + to + " (another file system)";
  int src = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return WriteFailure(what, errno);
  struct stat st;
  if (fstat(src, &st) != 0) {
    int err = errno;
    close(src);
    return WriteFailure(what, err);
  }
  PartialCopy partial;
  int dst = partial.Create(base::HiddenTemporaryPattern(to, "tabview"));
  const std::string& temp = partial.path();
  if (dst < 0) {
    int err = errno;
    close(src);
    return WriteFailure(what, err);
  }
  auto fail = [&](int err) {
    if (dst >= 0) close(dst);
    partial.Keep();
    unlink(temp.c_str());
    close(src);
    return WriteFailure(what, err);
  };

  fchmod(dst, st.st_mode & 0777);
  char buffer[65536];
  char check[65536];
  off_t copied = 0;
  for (;;) {
    ssize_t n = ReadSome(src, buffer, sizeof buffer, copied);
    if (n < 0) return fail(errno);
    if (n == 0) break;
    if (int err = base::WriteAllAt(dst, buffer, static_cast<size_t>(n), copied)) return fail(err);
    copied += n;
    if (limits.between_chunks) limits.between_chunks();
  }
  if (fsync(dst) != 0) return fail(errno);
  // Read both back: the copy must hold every byte of the original.
  for (off_t at = 0; at < copied;) {
    ssize_t a = ReadSome(src, buffer, sizeof buffer, at);
    if (a < 0) return fail(errno);
    ssize_t b = ReadSome(dst, check, static_cast<size_t>(a), at);
    if (b < 0) return fail(errno);
    if (a == 0 || b != a || std::memcmp(buffer, check, static_cast<size_t>(a)) != 0) return fail(EIO);
    at += a;
  }
  struct stat now;
  if (fstat(src, &now) != 0) return fail(errno);
  if (now.st_size != copied) return fail(EIO);  // changed while copied
  int closed = close(dst);
  dst = -1;
  if (closed != 0) return fail(errno);

  if (int err = RenameNoReplace(temp, to, limits)) return fail(err);
  partial.Keep();  // the complete copy has its name: the original goes next
  base::SyncDirectory(base::DirectoryOf(to));
  close(src);
  if (unlink(from.c_str()) != 0) {
    int err = errno;
    unlink(to.c_str());  // back to the state before: the original only
    return WriteFailure(what, err);
  }
  base::SyncDirectory(base::DirectoryOf(from));
  return Status::Ok();
}

}  // namespace

bool PosixSaveFiles::OrdinaryFileExists(const std::string& name) {
  return base::OrdinaryFileOrVariantExists(name, base::PosixNames());
}

Status PosixSaveFiles::Move(const std::string& from, const std::string& to) {
  const std::string what = "cannot rename " + from + " to " + to;
  const std::string variant = base::CaseVariant(to, base::PosixNames());
  if (!variant.empty()) {
    return Status(StatusCode::kCannotWrite,
                  what + ": " + variant + " exists");
  }
  int err = RenameNoReplace(from, to, limits_);
  if (err == EXDEV) return MoveAcross(from, to, limits_);
  if (err != 0) return WriteFailure(what, err);
  base::SyncDirectory(base::DirectoryOf(to));
  if (base::DirectoryOf(to) != base::DirectoryOf(from)) base::SyncDirectory(base::DirectoryOf(from));
  return Status::Ok();
}

Status PosixSaveFiles::WriteIdentifier(const std::string& path, std::string_view identifier) {
  const std::string what = "cannot write the identifier into " + path;
  if (identifier.size() != static_cast<size_t>(kHeaderLineLength)) {
    return Status(StatusCode::kInternal, what + ": identifier is not 80 bytes");
  }
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return WriteFailure(what, errno);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (err != 0) {
    close(fd);
    return WriteFailure(what, err);
  }
  if ((err = base::WriteAllAt(fd, identifier.data(), identifier.size(), 0)) != 0) {
    close(fd);
    return WriteFailure(what, err);
  }
  if (fsync(fd) != 0) {
    err = errno;
    close(fd);
    return WriteFailure(what, err);
  }
  if (close(fd) != 0) return WriteFailure(what, errno);
  return Status::Ok();
}

}  // namespace tabview
