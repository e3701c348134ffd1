// make_table: writes a results table from a text list.
//
//   make_table LIST TABLE
//   make_table --largest=steady|scattered TABLE
//
// LIST holds, one per line: "header1 TEXT", "header2 TEXT", "header3 TEXT"
// (the text runs to the end of the line), records as "STAMP ITEM" (a signed
// number of milliseconds and an item code such as CSI), blank lines and
// "#" comments.  --largest writes one of the 32767-record tables the
// benchmarks use (testing/largest_tables.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "testing/largest_tables.h"
#include "testing/table_writer.h"

namespace {

int Usage() {
  std::cerr << "usage: make_table LIST TABLE\n"
               "       make_table --largest=steady|scattered TABLE\n";
  return 2;
}

// Writes `table` to `path`; 0, or 1 after a message.
int WriteTable(const std::string& table, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out.write(table.data(), static_cast<std::streamsize>(table.size()));
  out.close();
  if (!out) {
    std::cerr << "make_table: " << path << ": cannot write\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  if (std::strncmp(argv[1], "--largest=", 10) == 0) {
    const std::string table = tabview::LargestTable(argv[1] + 10);
    return table.empty() ? Usage() : WriteTable(table, argv[2]);
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_table: " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  tabview::TableHeaders headers;
  std::vector<tabview::TableEntry> records;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CRLF lists
    if (line.empty() || line[0] == '#') continue;
    bool header = false;
    for (int h = 0; h < 3; ++h) {
      const std::string key = "header" + std::to_string(h + 1);
      if (line.rfind(key, 0) == 0) {
        headers[h] = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : "";
        header = true;
      }
    }
    if (header) continue;
    std::istringstream fields(line);
    long long stamp;
    std::string item;
    if (!(fields >> stamp >> item) || stamp < INT32_MIN || stamp > INT32_MAX ||
        item.size() > 4) {
      std::cerr << "make_table: " << argv[1] << ":" << number
                << ": expected STAMP ITEM\n";
      return 1;
    }
    records.push_back({static_cast<int32_t>(stamp), item});
  }
  return WriteTable(tabview::MakeTable(headers, records), argv[2]);
}
