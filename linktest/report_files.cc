// The report's file side: the campaign log and the tables read whole.
#include <cerrno>
#include <map>

#include "files/posix_files.h"
#include "report_data.h"
#include "table/table_format.h"

namespace linktest {
namespace {

// Reads the file at `path` whole (at most the largest table's length and
// one byte more); a failure's message is "NAME: why", `name` as it is shown.
base::Status ReadTable(const std::string& path, const std::string& name, std::string* bytes) {
  const int err =
      base::ReadWholeFile(path, bytes, static_cast<size_t>(tabview::kMaxTableLength));
  if (err == EFBIG) {
    return base::Status(base::StatusCode::kNotATable, name + ": longer than any results table");
  }
  if (err != 0) return base::ErrnoStatus(base::StatusCode::kCannotRead, name, err);
  if (bytes->size() < static_cast<size_t>(tabview::kHeaderSize)) {
    return base::Status(base::StatusCode::kNotATable, name + ": shorter than a table's header");
  }
  return {};
}

// The record times of the table at `path`, or a note in `data`.
// True when a transfer begins among `records` ("BSC" or "BSI"): a file
// without one is no results table, whatever its length.
bool HasTransfer(const std::vector<tabview::TimeRecord>& records) {
  for (const tabview::TimeRecord& r : records) {
    if (r.code() == "BSC" || r.code() == "BSI") return true;
  }
  return false;
}

std::optional<stamps::RecordTimes> TimesOf(const std::string& path, const std::string& name,
                                           ReportData* data, std::string* bytes) {
  if (base::Status read = ReadTable(path, name, bytes); !read.ok()) {
    data->notes.push_back(read.message());
    return std::nullopt;
  }
  const std::vector<tabview::TimeRecord> records = stamps::RecordsOfTable(*bytes);
  if (!HasTransfer(records)) {
    data->notes.push_back(name + ": no results table (no transfer begins in it)");
    return std::nullopt;
  }
  return stamps::TimesOfRecords(records);
}

}  // namespace

base::Status LoadCampaignFolder(const std::string& dir, ReportData* data) {
  data->campaign = true;
  data->source = dir;
  LogRead read = ReadCampaignLog(dir + "/" + kCampaignLogName);
  if (!read.error.empty()) return base::Status(base::StatusCode::kCannotRead, read.error);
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
  return {};
}

base::Status LoadTables(const std::vector<std::string>& tables,
                        const std::vector<std::string>& arm_groups, ReportData* data) {
  data->campaign = false;
  std::vector<ArmTables> arms;
  for (const std::string& t : tables) arms.push_back(ArmTables{ArmOfTable(t), {t}});
  for (const std::string& group : arm_groups) {
    ArmTables arm;
    if (base::Status parsed = ParseArmTables(group, &arm); !parsed.ok()) return parsed;
    arms.push_back(arm);
  }
  std::map<std::string, int> calls;
  std::string bytes;
  int most = 0;
  for (const ArmTables& arm : arms) {
    for (const std::string& t : arm.tables) {
      data->source += (data->source.empty() ? "" : " ") + t;
      const std::optional<stamps::RecordTimes> times = TimesOf(t, t, data, &bytes);
      if (!times) continue;  // said in the notes; an arm of no table is left out
      bool known = false;
      for (const ArmDescription& a : data->log.description.arms) known = known || a.name == arm.name;
      if (!known) data->log.description.arms.push_back(ArmDescription{arm.name, "", std::nullopt});
      const int call = ++calls[arm.name];
      most = std::max(most, call);
      data->log.calls.push_back(CallOfTable(arm.name, call, t, *times));
      data->times.push_back(times);
      data->headers.push_back(HeaderLinesOf(bytes));
    }
  }
  data->log.description.calls = most;
  if (data->log.calls.empty()) {
    return base::Status(base::StatusCode::kNotATable, "no table could be read");
  }
  return {};
}

}  // namespace linktest
