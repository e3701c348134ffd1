/*
 * Builds two tables of exactly 32767 records by adding steps to a running stamp, with no outside
 * randomness, so each call gives the same bytes. The marker records count towards the total: the
 * steady table has six, the scattered one four.
 */
#include "testing/largest_tables.h"

#include <cstdint>
#include <vector>

#include "testing/table_writer.h"

namespace tabview {

std::string SteadyLargestTable() {
  std::vector<TableEntry> records;
  int32_t t = 36000000;
  records.push_back({t, "BSI"});
  // The remainder varies the step within 300 to 599: i = 1 gives 419, i = 2 gives 538.
  for (int i = 0; i < 16382; ++i) records.push_back({t += 300 + (i * 7919) % 300, "CSI"});
  records.push_back({t += 50, "ESI"});
  records.push_back({t += 1000, "BSC"});
  // The largest product, 16378 * 104729 = 1715251562, still fits in a 32-bit int.
  for (int i = 0; i < 16379; ++i) records.push_back({t += 700 + (i * 104729) % 500, "CSC"});
  records.push_back({t += 50, "ESC"});
  records.push_back({t += 1000, "BJI"});
  records.push_back({t += 6481, "EJI"});
  return MakeTable({"Largest table", "32767 records, steady times", ""}, records);
}

std::string ScatteredLargestTable() {
  std::vector<TableEntry> records;
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps by definition, which keeps the sequence the same on every
    // platform.
    seed = seed * 1103515245u + 12345u;
    return 270 + static_cast<int32_t>((seed >> 8) % 1081);
  };
  int32_t t = 1000;
  records.push_back({t, "BSI"});
  for (int i = 0; i < 16382; ++i) records.push_back({t += next(), "CSI"});
  records.push_back({t += 100, "BSC"});
  for (int i = 0; i < 16381; ++i) records.push_back({t += next(), "CSC"});
  records.push_back({t += 100, "BJI"});
  records.push_back({t += 65, "EJI"});
  return MakeTable({"Largest table", "32767 records, scattered times", ""}, records);
}

std::string LargestTable(std::string_view kind) {
  if (kind == "steady") return SteadyLargestTable();
  if (kind == "scattered") return ScatteredLargestTable();
  return "";
}

}  // namespace tabview
