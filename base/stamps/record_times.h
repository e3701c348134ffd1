// A results table's figures at the full resolution of its millisecond
// stamps: each record's time, each transfer's whole-transfer rate and the
// turnaround.  The records are paired as the viewer pairs them (each
// completion against the begin or completion record just before it, of
// either transfer), but no difference is put on the viewer's 54 ms grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "table/table_format.h"

namespace stamps {

// One transfer: what its records took.
struct TransferTimes {
  // Milliseconds per record, record by record, since the last begin
  // record of the transfer ("BSI" / "BSC" start it again).
  std::vector<int64_t> times_ms;
  // The stamps of the completion records, in the same order.
  std::vector<int32_t> stamps;
  // Bytes per second of the whole transfer: 1024 bytes a record over the
  // time from its begin to its last completion (the sum of `times_ms`),
  // the figure linktest prints; nullopt without a record or a time.
  std::optional<double> rate;
  // The mean of the per-record rates (1024000 / ms) over the records that
  // took a time above 0; nullopt when none did.
  std::optional<double> mean_rate;
  // Records that took no time at all (0 ms or less): they have no rate.
  int untimed = 0;
};

struct RecordTimes {
  TransferTimes compressible;
  TransferTimes incompressible;
  // The mean round trip: the span from the "BJI" to the "EJI" stamp over
  // the 100 probes; nullopt when no "EJI" came or its stamp is 0 (the
  // test failed).
  std::optional<double> turnaround_ms;
};

// Bytes per record of a table: 1024.
inline constexpr double kRecordBytes = 1024.0;
// Probes of the turnaround test whose span the table records.
inline constexpr double kTurnaroundProbes = 100.0;

// The figures of the records `records`, in table order; records of other
// codes are passed over.
RecordTimes TimesOfRecords(const std::vector<tabview::TimeRecord>& records);

// The records of the table held in `bytes` (the whole file): as many as
// its length gives (a last record held in part reads its missing bytes as
// zero), none for a file shorter than the header lines.
std::vector<tabview::TimeRecord> RecordsOfTable(std::string_view bytes);

}  // namespace stamps
