/*
 * Wraps POSIX calls for looking up, renaming, reading and writing files. stat and directory
 * listings feed the name rule through PosixNames, while RenameNoReplace steps down through three
 * methods, moving on only when one is disallowed or refused as unsupported. The transfer loops
 * advance by what each call took and retry on EINTR. Where cleanup follows a failure, errno is
 * saved first.
 */
#include "files/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace base {
namespace {

EntryKind KindOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryKind::kMissing;  // follows links; never opens
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return S_ISREG(st.st_mode) ? EntryKind::kRegular : EntryKind::kOther;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) names.push_back(e->d_name);
  ::closedir(d);
  return names;
}

bool Unsupported(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

}  // namespace

const NameLookup& PosixNames() {
  static const NameLookup names{KindOf, NamesIn};
  return names;
}

int RenameNoReplace(const std::string& from, const std::string& to, const RenameLimits& limits) {
  if (!limits.no_rename_noreplace) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EPERM from renameat2 is a real refusal; only the others mean "no flag".
    if (errno == EPERM || !Unsupported(errno)) return errno;
  }
  if (!limits.no_hard_links) {
    if (link(from.c_str(), to.c_str()) == 0) {
      if (unlink(from.c_str()) == 0) return 0;
      // Saved before the next unlink can overwrite it; removing the new name leaves the file under
      // its old one.
      int err = errno;
      unlink(to.c_str());
      return err;
    }
    // EPERM counts as unsupported here, since Linux link() gives it on a file system without hard
    // links.
    if (!Unsupported(errno)) return errno;
  }
  // O_EXCL fails with EEXIST when `to` is there, so an existing file is refused before rename(),
  // which would replace it silently.
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  int err = errno;
  unlink(to.c_str());
  return err;
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero return sets no errno, and retrying it could loop forever.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int PutStandardOutput(std::string_view text) {
  // Cleared so that an old error is not reported as this one; a failure that sets nothing becomes
  // EIO.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
}

int ReadWholeFile(const std::string& path, std::string* bytes, size_t limit) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    // Tested after the append, so on EFBIG `bytes` can exceed `limit`: with a limit of 10, a full
    // first read leaves 65536 bytes.
    if (bytes->size() > limit) {
      err = EFBIG;
      break;
    }
  }
  close(fd);
  return err;
}

std::string HiddenTemporaryPattern(const std::string& path, std::string_view tag) {
  const size_t slash = path.find_last_of('/');
  // The slash is kept, so "/x.tab" stays at the root and a bare name gets no directory.
  std::string pattern = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  pattern += '.';
  pattern += BaseOf(path);
  pattern += '.';
  pattern += tag;
  pattern += "-XXXXXX";
  return pattern;
}

}  // namespace base
