// Builds results tables for tests and examples: header lines and a list of
// (stamp, item) records, laid out as the measuring run writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabview {

struct TableEntry {
  int32_t stamp = 0;
  std::string item;  // up to 4 bytes; a shorter item is padded with blanks
};

using TableHeaders = std::array<std::string, 3>;

// `text` cut or padded with blanks to exactly 80 bytes.
std::string HeaderLine(std::string_view text);

// The bytes of a table: each header through HeaderLine, then the records.
std::string MakeTable(const TableHeaders& headers,
                      const std::vector<TableEntry>& records);

// `records` followed by end records ("ESC" at stamp 0) up to `total`
// records, so that the series capacity (half the count) holds the samples.
std::vector<TableEntry> PaddedTo(std::vector<TableEntry> records, size_t total);

// `table` cut to, or extended with zero bytes to, `length` bytes.
std::string WithLength(std::string table, size_t length);

}  // namespace tabview
