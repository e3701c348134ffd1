/*
 * Makes the text header and the time records of a run and joins them into the table's bytes. The
 * three line functions each produce one header line, StampLog collects records in the order they
 * are added, and BuildTable writes both out without checking them; InTableOrder is the separate
 * test of whether the records form a finished run.
 */
#include "results_table.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "table/header_line.h"

namespace linktest {
using tabview::EncodeHeaderLine;

std::string TitleLine(std::string_view title, std::string_view when) {
  if (!title.empty()) return EncodeHeaderLine(title);
  return EncodeHeaderLine("Link test " + std::string(when));
}

std::string LinkLine(std::string_view connect_text, int speed, bool rts_cts,
                     bool port_has_modem_lines) {
  const std::string how =
      connect_text.empty() ? std::string("direct link") : std::string(connect_text);
  // The port's modem lines matter only when RTS/CTS was asked for.
  const char* flow = !rts_cts ? "no flow control"
                     : port_has_modem_lines ? "RTS/CTS"
                                            : "RTS/CTS asked, port without modem lines";
  return EncodeHeaderLine(how + ", DTE " + std::to_string(speed) + " bps, " + flow);
}

std::string DataLine(int count, uint32_t seed) {
  // Even two 11-character counts and a 10-digit seed give 92 characters, which fit with the
  // terminator.
  char text[96];
  std::snprintf(text, sizeof text,
                "%d compressible + %d incompressible records of 1024 bytes, seed %u",
                count, count, static_cast<unsigned>(seed));
  return EncodeHeaderLine(text);
}

void StampLog::Add(std::string_view code, int32_t stamp) {
  tabview::TimeRecord record;
  record.stamp = stamp;
  // At most three bytes are copied, as the fourth is reserved for the space.
  std::memcpy(record.item.data(), code.data(), std::min<size_t>(code.size(), 3));
  record.item[3] = ' ';
  records_.push_back(record);
}

bool InTableOrder(const std::vector<tabview::TimeRecord>& records, int count) {
  // The count is tested before the cast, which would turn a negative one into a huge size. For a
  // count of 1 the run has 8 records.
  if (count < 1 || records.size() != 2 * static_cast<size_t>(count) + 6) return false;
  std::vector<std::string> codes = {"BSI"};
  codes.insert(codes.end(), static_cast<size_t>(count), "CSI");
  codes.insert(codes.end(), {"ESI", "BSC"});
  codes.insert(codes.end(), static_cast<size_t>(count), "CSC");
  codes.insert(codes.end(), {"ESC", "BJI", "EJI"});
  // Starting from 1 rejects zero and negative stamps at the first record; equal neighbours pass.
  int32_t last = 1;
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k].code() != codes[k]) return false;
    const bool failed_test = k + 1 == records.size() && records[k].stamp == 0;
    if (failed_test) continue;
    if (records[k].stamp < last) return false;
    last = records[k].stamp;
  }
  return true;
}

std::string BuildTable(const HeaderLines& lines,
                       const std::vector<tabview::TimeRecord>& records) {
  std::string table;
  table.reserve(tabview::kHeaderSize + records.size() * tabview::kRecordSize);
  for (std::string line : lines) {  // already code page 437
    // Pads or cuts to the fixed length, so the records begin at the same offset whatever the lines
    // hold. The loop takes a copy because of this.
    line.resize(tabview::kHeaderLineLength, ' ');
    table += line;
  }
  for (const tabview::TimeRecord& r : records) {
    tabview::AppendRecord(table, r);
  }
  return table;
}

}  // namespace linktest
