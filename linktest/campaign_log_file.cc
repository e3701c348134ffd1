// The file side of campaign_log.h: appends made durable, whole reads.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "campaign_log.h"
#include "files/posix_files.h"

namespace linktest {

// With keep_bytes of 0 or more the file is cut to that length before the append. O_APPEND then
// puts the line at the new end. A length past the end would pad the file with zero bytes.
base::Status AppendLogLine(const std::string& path, const std::string& line,
                           int64_t keep_bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return base::ErrnoStatus(base::StatusCode::kCannotWrite, path, errno);
  int err = 0;
  if (keep_bytes >= 0 && ftruncate(fd, keep_bytes) != 0) err = errno;
  if (err == 0) err = base::WriteAll(fd, line + "\n");
  // Success is returned only after the line has been flushed to the disk.
  if (err == 0 && fsync(fd) != 0) err = errno;
  // The close runs even after a failure, but its own error counts only when nothing failed
  // earlier.
  if (close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? base::Status() : base::ErrnoStatus(base::StatusCode::kCannotWrite, path, err);
}

LogRead ReadCampaignLog(const std::string& path) {
  std::string text;
  if (const int err = base::ReadWholeFile(path, &text); err != 0) {
    LogRead r;
    r.error = base::ErrnoStatus(base::StatusCode::kCannotRead, path, err).message();
    return r;
  }
  LogRead r = ParseCampaignLog(text);
  if (!r.error.empty()) r.error = path + ": " + r.error;
  return r;
}

}  // namespace linktest
