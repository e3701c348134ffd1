/*
 * Turns time records into transfer times, rates and a turnaround figure. One pass collects the
 * times, a begin code emptying its own list first, and the rates follow once at the end. A
 * separate function reads the records out of a table's bytes.
 */
#include "stamps/record_times.h"

namespace stamps {
namespace {

void Restart(TransferTimes& t) {
  t.times_ms.clear();
  t.stamps.clear();
}

// Fills the rates of `t` from its times.
void Finish(TransferTimes& t) {
  int64_t total = 0;
  double rates = 0;
  int timed = 0;
  t.untimed = 0;
  for (int64_t ms : t.times_ms) {
    total += ms;
    if (ms > 0) {
      rates += kRecordBytes * 1000.0 / static_cast<double>(ms);
      ++timed;
    } else {
      // A time of zero or less has no rate of its own, yet still counts in the overall rate.
      ++t.untimed;
    }
  }
  // The overall rate weights by time, the mean does not: 100 ms and 300 ms give 5 * kRecordBytes
  // against about 6.67 * kRecordBytes.
  if (!t.times_ms.empty() && total > 0)
    t.rate = static_cast<double>(t.times_ms.size()) * kRecordBytes * 1000.0 /
             static_cast<double>(total);
  if (timed > 0) t.mean_rate = rates / timed;
}

}  // namespace

RecordTimes TimesOfRecords(const std::vector<tabview::TimeRecord>& items) {
  RecordTimes r;
  int64_t previous = 0;
  std::optional<int32_t> jitter_begin;
  for (const tabview::TimeRecord& item : items) {
    const std::string_view code = item.code();
    if (code == "BSI" || code == "BSC") {
      Restart(code == "BSI" ? r.compressible : r.incompressible);
      previous = item.stamp;
    } else if (code == "CSI" || code == "CSC") {
      TransferTimes& t = code == "CSI" ? r.compressible : r.incompressible;
      // Measured from the stamp before, widened first so the difference cannot overflow: a begin
      // at 1000, then 1500 and 2100, give 500 and 600.
      t.times_ms.push_back(static_cast<int64_t>(item.stamp) - previous);
      t.stamps.push_back(item.stamp);
      previous = item.stamp;
    } else if (code == "BJI") {
      jitter_begin = item.stamp;
      r.turnaround_ms.reset();
    } else if (code == "EJI") {
      if (item.stamp == 0) {
        r.turnaround_ms.reset();
      } else {
        const int64_t span = static_cast<int64_t>(item.stamp) - jitter_begin.value_or(0);
        r.turnaround_ms = static_cast<double>(span) / kTurnaroundProbes;
      }
    }
  }
  Finish(r.compressible);
  Finish(r.incompressible);
  return r;
}

std::vector<tabview::TimeRecord> RecordsOfTable(std::string_view bytes) {
  std::vector<tabview::TimeRecord> records;
  if (bytes.size() < static_cast<size_t>(tabview::kHeaderSize)) return records;
  const int64_t count = tabview::RecordCountForLength(static_cast<int64_t>(bytes.size()));
  records.reserve(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) records.push_back(tabview::RecordAt(bytes, k));
  return records;
}

}  // namespace stamps
