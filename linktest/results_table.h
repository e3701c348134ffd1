// What the sender records and the table it leaves: the header lines and the
// time stamps of the run, in the order the viewer reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_format.h"

namespace linktest {

// The three header lines, each exactly 80 bytes of code page 437.
using HeaderLines = std::array<std::string, 3>;

// Line 1: `title`, or "Link test" with `when` ("2024-05-01 14:03") when
// `title` is empty.
std::string TitleLine(std::string_view title, std::string_view when);
// Line 2: how the link was made ("CONNECT ..." text or "direct link"),
// the DTE speed and the flow control asked for, and whether the port
// could give it (RTS/CTS on a port without modem lines cannot work).
std::string LinkLine(std::string_view connect_text, int speed, bool rts_cts,
                     bool port_has_modem_lines = true);
// Line 3: what was sent.
std::string DataLine(int count, uint32_t seed);

// The stamps of one run, appended as the events happen.
class StampLog {
 public:
  // Appends a record with `code` ("BSI", "CSI", ...) and `stamp`.
  void Add(std::string_view code, int32_t stamp);
  const std::vector<tabview::TimeRecord>& records() const { return records_; }

 private:
  std::vector<tabview::TimeRecord> records_;
};

// True when `records` are those of a finished run of `count` records per
// transfer in the order the viewer reads them (BSI, the CSI, ESI, BSC, the
// CSC, ESC, BJI, EJI), every stamp above 0 and none before the one above it
// (EJI may be 0: the turnaround test failed).
bool InTableOrder(const std::vector<tabview::TimeRecord>& records, int count);

// The whole table: the header lines, then every record.
std::string BuildTable(const HeaderLines& lines,
                       const std::vector<tabview::TimeRecord>& records);

// The largest record count per transfer a table can hold: both transfers
// plus their begin and end records and the two turnaround records.
inline constexpr int kMaxRecordsPerTransfer = (tabview::kMaxRecordCount - 6) / 2;

}  // namespace linktest
