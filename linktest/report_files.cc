// The report's file side: the campaign log and the tables read whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "report_data.h"
#include "table/table_format.h"

namespace linktest {
namespace {

// Reads the file at `path` whole (at most the largest table's length and
// one byte more); returns "" or why not.
std::string ReadTable(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  bytes->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      return std::strerror(e);
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > static_cast<size_t>(tabview::kMaxTableLength)) {
      close(fd);
      return "longer than any results table";
    }
  }
  close(fd);
  if (bytes->size() < static_cast<size_t>(tabview::kHeaderSize)) return "shorter than a table's header";
  return "";
}

// The record times of the table at `path`, or a note in `data`.
std::optional<stamps::RecordTimes> TimesOf(const std::string& path, const std::string& name,
                                           ReportData* data, std::string* bytes) {
  const std::string why = ReadTable(path, bytes);
  if (!why.empty()) {
    data->notes.push_back(name + ": " + why);
    return std::nullopt;
  }
  return stamps::TimesOfRecords(stamps::RecordsOfTable(*bytes));
}

}  // namespace

std::string LoadCampaignFolder(const std::string& dir, ReportData* data) {
  data->campaign = true;
  data->source = dir;
  LogRead read = ReadCampaignLog(dir + "/" + kCampaignLogName);
  if (!read.error.empty()) return read.error;
  data->log = std::move(read.log);
  for (const std::string& s : data->log.skipped) data->notes.push_back("campaign.jsonl " + s);
  if (data->log.torn_tail)
    data->notes.push_back("campaign.jsonl: its last line was cut short (a stop while it was "
                          "written) and is left out");
  std::string bytes;
  for (const CallRecord& c : data->log.calls) {
    data->times.push_back(c.table ? TimesOf(dir + "/" + *c.table, *c.table, data, &bytes)
                                  : std::nullopt);
    data->headers.emplace_back();
  }
  return "";
}

std::string LoadTables(const std::vector<std::string>& tables,
                       const std::vector<std::string>& arm_specs, ReportData* data) {
  data->campaign = false;
  std::vector<ArmTables> arms;
  for (const std::string& t : tables) arms.push_back(ArmTables{ArmOfTable(t), {t}});
  for (const std::string& spec : arm_specs) {
    ArmTables arm;
    const std::string why = ParseArmTables(spec, &arm);
    if (!why.empty()) return why;
    arms.push_back(arm);
  }
  std::map<std::string, int> calls;
  std::string bytes;
  int most = 0;
  for (const ArmTables& arm : arms) {
    bool known = false;
    for (const ArmDescription& a : data->log.description.arms) known = known || a.name == arm.name;
    if (!known) data->log.description.arms.push_back(ArmDescription{arm.name, "", std::nullopt});
    for (const std::string& t : arm.tables) {
      data->source += (data->source.empty() ? "" : " ") + t;
      const std::optional<stamps::RecordTimes> times = TimesOf(t, t, data, &bytes);
      if (!times) continue;
      const int call = ++calls[arm.name];
      most = std::max(most, call);
      data->log.calls.push_back(CallOfTable(arm.name, call, t, *times));
      data->times.push_back(times);
      data->headers.push_back(HeaderLinesOf(bytes));
    }
  }
  data->log.description.calls = most;
  if (data->log.calls.empty()) return "no table could be read";
  return "";
}

}  // namespace linktest
