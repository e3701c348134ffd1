/*
 * Holds the pure part of gathering a report: it parses --arm arguments and UTC times, names arms
 * after table files, and turns a table's stamps and header bytes into a call record and readable
 * lines. The functions work on their arguments alone and touch no file. Parsers report bad text
 * through a status or an empty optional.
 */
#include "report_data.h"

#include <cctype>

#include "text/ascii_case.h"

namespace linktest {
namespace {

bool IsArmNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Days from 1970-01-01 to the date (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the year. 1970-01-01 becomes day 306 of year 1969, in era 4: 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The number of `width` digits at `at`, or -1.
int64_t Digits(std::string_view text, size_t at, size_t width) {
  if (at + width > text.size()) return -1;
  int64_t v = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

base::Status Wrong(std::string why) { return base::Status(base::StatusCode::kNotATable, std::move(why)); }

}  // namespace

base::Status ParseArmTables(const std::string& text, ArmTables* arm) {
  const size_t eq = text.find('=');
  // The name ends at the first '=', so a table's path may hold one too, but no comma.
  if (eq == std::string::npos || eq == 0) {
    return Wrong("--arm wants NAME=TABLE,TABLE, not \"" + text + "\"");
  }
  arm->name = text.substr(0, eq);
  for (char c : arm->name) {
    if (!IsArmNameChar(c)) {
      return Wrong("an arm's name holds letters, digits, '-' and '_' only: \"" + arm->name + "\"");
    }
  }
  arm->tables.clear();
  // Empty pieces are skipped, so "a.tab,b.tab," gives two tables. `at` may equal the size after a
  // final comma; the next step moves it past the end and stops the loop.
  for (size_t at = eq + 1; at <= text.size();) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) arm->tables.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (arm->tables.empty()) return Wrong("arm " + arm->name + " names no table");
  return {};
}

std::string ArmOfTable(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The test for more than four characters keeps a file called just ".tab" from ending up with an
  // empty name.
  if (name.size() > 4 && base::SameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".tab")) {
    name.resize(name.size() - 4);
  }
  return name;
}

CallRecord CallOfTable(const std::string& arm, int call, const std::string& table,
                       const stamps::RecordTimes& times) {
  CallRecord c;
  c.arm = arm;
  c.call = call;
  c.round = call;
  c.table = table;
  const auto rates = [](const stamps::TransferTimes& t) -> std::optional<TransferRates> {
    // A transfer without a rate gives no figures at all, while a missing mean alone becomes 0.
    if (!t.rate) return std::nullopt;
    return TransferRates{*t.rate, t.mean_rate.value_or(0), static_cast<int>(t.times_ms.size())};
  };
  c.compressible = rates(times.compressible);
  c.incompressible = rates(times.incompressible);
  c.turnaround_ms = times.turnaround_ms;
  // Both transfers need a rate for the call to count as measured; the turnaround has no say in it.
  c.outcome = c.compressible && c.incompressible ? Outcome::kMeasured : Outcome::kRunFailed;
  if (c.outcome == Outcome::kRunFailed) c.detail = "the table holds no timed transfer";
  return c;
}

std::vector<std::string> HeaderLinesOf(std::string_view table) {
  std::vector<std::string> lines;
  for (size_t k = 0; k < 3; ++k) {
    std::string line;
    // Lines are 80 bytes each. Zero bytes become blanks, so zero padding is trimmed as well, and a
    // table that ends early still gives three lines, the rest empty.
    for (size_t i = k * 80; i < (k + 1) * 80 && i < table.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(table[i]);
      line.push_back(b >= 0x20 && b < 0x7F ? static_cast<char>(b) : b == 0 ? ' ' : '?');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::optional<int64_t> ParseUtcMs(std::string_view t) {
  const int64_t y = Digits(t, 0, 4), mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
  const int64_t h = Digits(t, 11, 2), mi = Digits(t, 14, 2), s = Digits(t, 17, 2);
  // The numbers are tested before the separators: seconds that parsed prove that the text has at
  // least 19 characters, so the fixed indexes are in range. A leap second, 60, is accepted.
  if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      s < 0 || s > 60 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':')
    return std::nullopt;
  size_t at = 19;
  int64_t ms = 0;
  if (at < t.size() && t[at] == '.') {
    int64_t scale = 100;
    for (++at; at < t.size() && std::isdigit(static_cast<unsigned char>(t[at])); ++at) {
      // The digits weigh 100, 10, 1 and then 0, so ".5" is 500 ms and digits after the third are
      // read but add nothing.
      ms += (t[at] - '0') * scale;
      scale /= 10;
    }
  }
  // Exactly one character may be left, and it must be 'Z'; the length is tested first so that
  // t[at] exists.
  if (at + 1 != t.size() || t[at] != 'Z') return std::nullopt;
  return ((DaysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms;
}

}  // namespace linktest
