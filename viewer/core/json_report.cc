/*
 * Builds the JSON document by appending text in a fixed order of fields. JsonReport writes the
 * outer object and calls Series once for each of the two series; strings pass through JsonString
 * and measured figures through JsonNumber, so quoting and values that are not finite are dealt
 * with in one place each. A figure that is missing becomes null and its field stays.
 */
#include "core/json_report.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "text/cp437.h"

namespace tabview {
namespace {

// Slots 1..count of `series` (slots it lacks read as 0) as a JSON array.
std::string Times(const std::vector<float>& series, int16_t count) {
  // A count of 3 with a series holding only slots 0 to 2, say 0, 0.5 and 0.25, gives [0.5, 0.25,
  // 0].
  std::string out = "[";
  for (int i = 1; i <= count; ++i) {
    if (i > 1) out += ", ";
    out += JsonNumber(i < static_cast<int>(series.size()) ? series[i] : 0.0f);
  }
  return out + "]";
}

std::string OrNull(const std::optional<double>& v) { return v ? JsonNumber(*v) : "null"; }

std::string Series(const SeriesFigures& f, const std::vector<float>& times, int16_t count,
                   const stamps::TransferTimes& full) {
  // Unlike `times`, this list has no filler in slot 0 and is written from index 0 with its own
  // length.
  std::string ms = "[";
  for (size_t i = 0; i < full.times_ms.size(); ++i)
    ms += (i ? ", " : "") + std::to_string(full.times_ms[i]);
  return "{\n    \"count\": " + std::to_string(count) +
         ",\n    \"peak_rate\": " + JsonNumber(f.peak_rate) +
         ",\n    \"mean_rate\": " + JsonNumber(f.mean_rate) +
         ",\n    \"relative_spread\": " + JsonNumber(f.relative_spread) +
         ",\n    \"times\": " + Times(times, count) +
         ",\n    \"times_ms\": " + ms + "]" +
         ",\n    \"rate\": " + OrNull(full.rate) + "\n  }";
}

}  // namespace

std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  // Converted before escaping: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so
  // none can be mistaken for a quote or a backslash.
  for (char c : base::Cp437ToUtf8(cp437)) {
    // Unsigned, since with a signed char those high bytes would be negative and pass the test for
    // control characters.
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {  // not made by the glyphs; kept valid all the same
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(float value) {
  if (!std::isfinite(value)) return "null";
  // The shortest form of a float fits easily, so the error code is not looked at. to_chars writes
  // no terminator and ignores the locale, which keeps the decimal point a point.
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  // The shortest form of a double needs at most 24 characters.
  char text[40];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

std::string JsonReport(const Measurements& m, const SummaryFigures& f,
                       const stamps::RecordTimes& full,
                       const std::vector<std::string>& unknown_items) {
  std::string out = "{\n  \"header\": [";
  // The 13 blanks after the line break line each further string up with the first one after the
  // bracket.
  for (size_t i = 0; i < m.header_lines.size(); ++i)
    out += (i ? ",\n             " : "") + JsonString(m.header_lines[i]);
  out += "],\n  \"records\": " + std::to_string(m.record_count);
  out += ",\n  \"compressed\": " + Series(f.compressed, m.compressed_times, m.compressed_count, full.compressible);
  out += ",\n  \"uncompressed\": " +
         Series(f.uncompressed, m.uncompressed_times, m.uncompressed_count, full.incompressible);
  out += ",\n  \"jitter_span\": " + JsonNumber(m.jitter_span);
  // Empty when no turnaround can be computed from the table; the field is then null instead of an
  // object.
  const std::optional<TurnaroundFigures> t = ComputeTurnaround(m);
  out += ",\n  \"turnaround\": ";
  out += t ? "{\"msec\": " + JsonNumber(t->msec) + ", \"chars\": " + JsonNumber(t->chars) + "}"
           : std::string("null");
  out += ",\n  \"turnaround_ms\": " + OrNull(full.turnaround_ms);
  out += ",\n  \"unknown_items\": [";
  for (size_t i = 0; i < unknown_items.size(); ++i)
    out += (i ? ", " : "") + JsonString(unknown_items[i]);
  return out + "]\n}\n";
}

}  // namespace tabview
