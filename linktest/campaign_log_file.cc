// The file side of campaign_log.h: appends made durable, whole reads.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "campaign_log.h"
#include "files/posix_files.h"

namespace linktest {

std::string AppendLogLine(const std::string& path, const std::string& line,
                          int64_t keep_bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return path + ": " + strerror(errno);
  std::string why;
  if (keep_bytes >= 0 && ftruncate(fd, keep_bytes) != 0) why = strerror(errno);
  const std::string bytes = line + "\n";
  size_t done = 0;
  while (why.empty() && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? strerror(errno) : "short write";
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (why.empty() && fsync(fd) != 0) why = strerror(errno);
  if (close(fd) != 0 && why.empty()) why = strerror(errno);
  return why.empty() ? "" : path + ": " + why;
}

LogRead ReadCampaignLog(const std::string& path) {
  std::string text;
  if (const int err = base::ReadWholeFile(path, &text); err != 0) {
    LogRead r;
    r.error = path + ": " + strerror(err);
    return r;
  }
  LogRead r = ParseCampaignLog(text);
  if (!r.error.empty()) r.error = path + ": " + r.error;
  return r;
}

}  // namespace linktest
