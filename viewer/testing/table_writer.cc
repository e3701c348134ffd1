/*
 * Lays a table out as three 80-byte headers and then 8-byte records, so record i starts at byte
 * 240 + 8 * i.
 */
#include "testing/table_writer.h"

namespace tabview {

std::string HeaderLine(std::string_view text) {
  std::string line(text.substr(0, 80));
  line.resize(80, ' ');
  return line;
}

std::string MakeTable(const TableHeaders& headers,
                      const std::vector<TableEntry>& records) {
  std::string bytes;
  for (const std::string& h : headers) bytes += HeaderLine(h);
  for (const TableEntry& r : records) {
    // Stamps go out low byte first: 54 becomes 36 00 00 00 in hex, and -1 becomes four FF bytes.
    const uint32_t u = static_cast<uint32_t>(r.stamp);
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    std::string item = r.item.substr(0, 4);
    item.resize(4, ' ');
    bytes += item;
  }
  return bytes;
}

// A list already at or above `total` comes back unchanged.
std::vector<TableEntry> PaddedTo(std::vector<TableEntry> records, size_t total) {
  while (records.size() < total) records.push_back({0, "ESC"});
  return records;
}

std::string WithLength(std::string table, size_t length) {
  table.resize(length, '\0');
  return table;
}

}  // namespace tabview
