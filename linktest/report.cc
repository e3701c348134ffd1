/*
 * Runs the report command from options to exit status. It loads a campaign folder or a set of
 * tables into one ReportData, summarizes its log, and then writes the HTML page, prints the
 * summary as JSON or text, or does both. Notes and errors go to standard error, so standard output
 * holds only the result.
 */
#include "report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "campaign_summary.h"
#include "exit_codes.h"
#include "files/posix_files.h"
#include "report_data.h"
#include "report_page.h"

namespace linktest {
namespace {

// Writes `text` to `path` through a temporary file beside it, renamed
// over it when whole; a failure ("TEMP: reason" or "PATH: reason") leaves
// no temporary and `path` as it was.
base::Status WriteWhole(const std::string& path, const std::string& text) {
  // The temporary file sits in the same folder as `path`, because rename replaces a file in one
  // step only within one file system.
  const std::string temp = path + ".part";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return base::ErrnoStatus(base::StatusCode::kCannotWrite, temp, errno);
  if (const int err = base::WriteAll(fd, text); err != 0) {
    close(fd);
    unlink(temp.c_str());
    return base::ErrnoStatus(base::StatusCode::kCannotWrite, temp, err);
  }
  // Some write errors show up only at close, so the rename waits for a close that succeeded.
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    // errno is saved first because unlink may overwrite it.
    const int err = errno;
    unlink(temp.c_str());
    return base::ErrnoStatus(base::StatusCode::kCannotWrite, path, err);
  }
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int RunReport(const Options& options) {
  ReportData data;
  base::Status loaded;
  // Only a single path that is a folder counts as a campaign; a path that does not exist is
  // handled as a table.
  if (options.paths.size() == 1 && IsFolder(options.paths[0])) {
    if (!options.report_arms.empty()) {
      std::fputs("linktest: report: --arm groups tables, not a campaign folder\n", stderr);
      return kExitUsage;
    }
    loaded = LoadCampaignFolder(options.paths[0], &data);
  } else {
    loaded = LoadTables(options.paths, options.report_arms, &data);
  }
  // The notes come out before the load status is looked at, so the reasons for unusable tables are
  // seen even when the whole load fails.
  for (const std::string& note : data.notes) std::fprintf(stderr, "linktest: report: %s\n", note.c_str());
  if (!loaded.ok()) {
    std::fprintf(stderr, "linktest: report: %s\n", loaded.message().c_str());
    return kExitTableUnusable;
  }
  CampaignSummary summary = Summarize(data.log);
  if (!data.campaign) {  // a set of tables plans nothing: each arm has what it has
    for (ArmSummary& a : summary.arms) a.planned = a.calls;
  }
  if (!options.html.empty()) {
    const std::string page = ReportPage(data, summary);
    if (base::Status written = WriteWhole(options.html, page); !written.ok()) {
      std::fprintf(stderr, "linktest: report: %s\n", written.message().c_str());
      return kExitTableUnusable;
    }
    // With --json this line is left out, so that standard output stays plain JSON.
    if (!options.json) {
      std::printf("Report: %s, %zu calls of %zu arms, %zu bytes.\n", options.html.c_str(),
                  data.log.calls.size(), summary.arms.size(), page.size());
    }
  }
  if (options.json) {
    std::printf("%s\n", json::Write(SummaryJson(summary)).c_str());
  } else if (options.html.empty()) {
    std::fputs(SummaryTable(summary).c_str(), stdout);
  }
  // Output is buffered, so a failed write, to a full disk for example, may show only at this
  // flush.
  return std::fflush(stdout) == 0 ? kExitDone : kExitTableUnusable;
}

}  // namespace linktest
