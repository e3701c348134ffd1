// What a report shows: a campaign's log, or a set of result tables made
// into one, with each call's record times read from its table at the full
// resolution of the stamps.  The gathering is pure; the file side (reading
// the log and the tables) is at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign_log.h"
#include "stamps/record_times.h"
#include "status/status.h"

namespace linktest {

struct ReportData {
  bool campaign = false;      // a campaign folder, else a set of tables
  std::string source;         // the folder, or the tables as given
  CampaignLog log;            // for tables: one made from them
  // Per call (parallel to log.calls): its table's record times, when it
  // names a table that could be read.
  std::vector<std::optional<stamps::RecordTimes>> times;
  // Per call: the table's three header lines, ASCII (set for tables).
  std::vector<std::vector<std::string>> headers;
  // What could not be used, one line each ("good-003.tab: cannot read
  // it: ..."): shown on the page and on standard error.
  std::vector<std::string> notes;
};

// The tables of one arm and its name, from `--arm NAME=TABLE,TABLE`; a
// failure (kNotATable) says what is wrong with `text`.
struct ArmTables {
  std::string name;
  std::vector<std::string> tables;
};
base::Status ParseArmTables(const std::string& text, ArmTables* arm);

// The arm of a table given alone: its file name without folder and
// without ".tab" (any case).
std::string ArmOfTable(std::string_view path);

// A call made of one table: measured, its rates and turnaround from the
// stamps, `table` its file name as given.
CallRecord CallOfTable(const std::string& arm, int call, const std::string& table,
                       const stamps::RecordTimes& times);

// The three header lines of a table's bytes, trailing blanks cut, each
// byte outside printable ASCII as '?'.
std::vector<std::string> HeaderLinesOf(std::string_view table);

// Milliseconds since 1970 of a UTC time as the log writes it
// ("2026-12-25T22:30:01.000Z", the fraction optional); nothing for other
// text.
std::optional<int64_t> ParseUtcMs(std::string_view text);

// The file side.  Reads DIR/campaign.jsonl and each call's table; fails
// (kCannotRead, "PATH: reason") only when the log cannot be read or has no
// description.  A table that cannot be used is a note in `data`.
base::Status LoadCampaignFolder(const std::string& dir, ReportData* data);
// Reads the tables: each alone is its own arm, named by ArmOfTable, and
// each `arm_groups` entry (`NAME=TABLE,TABLE`) one arm of its tables.
// Fails (kNotATable) when no table can be read or an arm is given wrongly.
base::Status LoadTables(const std::vector<std::string>& tables,
                        const std::vector<std::string>& arm_groups, ReportData* data);

}  // namespace linktest
