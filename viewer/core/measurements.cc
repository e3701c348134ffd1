#include "core/measurements.h"

#include <array>

#include "core/number_template.h"
#include "table/table_format.h"

namespace tabview {
namespace {

enum class Series { kCompressed, kUncompressed };

// The three characters of an item code as one number.
constexpr uint32_t Code(char a, char b, char c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<unsigned char>(c);
}

const char* SeriesName(Series s) {
  return s == Series::kCompressed ? "compressed" : "uncompressed";
}

class Loader {
 public:
  Loader(std::string_view table_name, TextOut& reports, Measurements* m)
      : name_(table_name), reports_(reports), m_(*m) {}

  // Applies one record; false after a fault, which fault() then holds.
  bool Record(int64_t index, const TimeRecord& r) {
    switch (Code(r.item[0], r.item[1], r.item[2])) {
      case Code('B', 'S', 'I'): return Begin(index, r, Series::kCompressed);
      case Code('C', 'S', 'I'): return Complete(index, r, Series::kCompressed);
      case Code('B', 'S', 'C'): return Begin(index, r, Series::kUncompressed);
      case Code('C', 'S', 'C'): return Complete(index, r, Series::kUncompressed);
      case Code('E', 'S', 'I'):
      case Code('E', 'S', 'C'):
        return true;
      case Code('B', 'J', 'I'):
        m_.jitter_span = static_cast<float>(r.stamp);
        return true;
      case Code('E', 'J', 'I'):
        // The stored start (single precision) from the exact stamp; the
        // difference of these two is exact in double, then rounded once.
        m_.jitter_span =
            r.stamp != 0
                ? static_cast<float>(static_cast<double>(r.stamp) -
                                     static_cast<double>(m_.jitter_span))
                : 0.0f;
        return true;
      default:
        ReportUnknown(r);
        return true;
    }
  }

  Status fault() const { return fault_; }

 private:
  std::vector<float>& Times(Series s) {
    return s == Series::kCompressed ? m_.compressed_times : m_.uncompressed_times;
  }
  int16_t& Count(Series s) {
    return s == Series::kCompressed ? m_.compressed_count : m_.uncompressed_count;
  }

  bool Begin(int64_t index, const TimeRecord& r, Series s) {
    if (m_.series_capacity == 0) return NoRoom(index, r, s);
    previous_stamp_ = r.stamp;
    Count(s) = 0;
    Times(s)[1] = 0.0f;
    return true;
  }

  bool Complete(int64_t index, const TimeRecord& r, Series s) {
    int16_t& count = Count(s);
    if (count >= m_.series_capacity) return Full(index, r, s);
    ++count;
    const int64_t difference =
        static_cast<int64_t>(r.stamp) - static_cast<int64_t>(previous_stamp_);
    Times(s)[count] = static_cast<float>(
        static_cast<double>(Quantise(difference)) / 1000.0);
    previous_stamp_ = r.stamp;
    return true;
  }

  [[gnu::noinline]] void ReportUnknown(const TimeRecord& r) {
    reports_.WriteLine("Unknown vantor.tab item:");
    const std::array<TemplateValue, 2> values = {
        TemplateValue(static_cast<double>(r.stamp) / 1000.0),
        TemplateValue(std::string(r.item.data(), r.item.size()))};
    PrintThroughTemplate(reports_, "#####.##  \\ \\", values, true);
  }

  // The faults, kept out of the way of the loop over the records.
  [[gnu::cold, gnu::noinline]] bool NoRoom(int64_t index, const TimeRecord& r, Series s) {
    return Fault(index, r, std::string("the ") + SeriesName(s) +
                               " series has no room for any sample "
                               "(the table has fewer than 2 records)");
  }
  [[gnu::cold, gnu::noinline]] bool Full(int64_t index, const TimeRecord& r, Series s) {
    return Fault(index, r,
                 "sample " + std::to_string(Count(s) + 1) + " exceeds the capacity of the " +
                     SeriesName(s) + " series (" + std::to_string(m_.series_capacity) +
                     ", half the record count)");
  }

  bool Fault(int64_t index, const TimeRecord& r, const std::string& what) {
    fault_ = Status(StatusCode::kNotATable,
                  std::string(name_) + ": record " + std::to_string(index + 1) +
                      " of " + std::to_string(m_.record_count) + " (" +
                      std::string(r.code()) + "): " + what);
    return false;
  }

  std::string_view name_;
  TextOut& reports_;
  Measurements& m_;
  int32_t previous_stamp_ = 0;
  Status fault_;
};

}  // namespace

int64_t Quantise(int64_t difference_ms) {
  const int64_t q = difference_ms / 54;  // truncates toward zero
  const int64_t r = difference_ms - 54 * q;
  return 54 * q + (r > 26 ? 54 : 0);
}

Status CheckTableLength(std::string_view table_name, int64_t length) {
  if (length <= kMaxTableLength) return Status::Ok();
  return Status(StatusCode::kNotATable,
                std::string(table_name) + ": not a results table: " + std::to_string(length) +
                    " bytes is longer than the largest table (" +
                    std::to_string(kMaxTableLength) + " bytes, " +
                    std::to_string(kMaxRecordCount) + " records)");
}

Status LoadMeasurements(std::string_view table_name, std::string_view bytes,
                        TextOut& reports, Measurements* out) {
  *out = Measurements{};
  const int64_t length = static_cast<int64_t>(bytes.size());
  if (length < kHeaderSize)
    return Status(StatusCode::kNotATable,
                  std::string(table_name) + ": not a results table: " +
                      std::to_string(length) +
                      " bytes is shorter than its 240-byte header");
  if (Status s = CheckTableLength(table_name, length); !s.ok()) return s;
  const int64_t count = RecordCountForLength(length);
  out->record_count = static_cast<int16_t>(count);
  out->series_capacity = static_cast<int16_t>(count / 2);
  out->compressed_times.assign(out->series_capacity + 1, 0.0f);
  out->uncompressed_times.assign(out->series_capacity + 1, 0.0f);
  for (int i = 0; i < kHeaderLineCount; ++i)
    out->header_lines[i] = std::string(
        bytes.substr(static_cast<size_t>(i) * kHeaderLineLength, kHeaderLineLength));

  Loader loader(table_name, reports, out);
  for (int64_t k = 0; k < count; ++k)
    if (!loader.Record(k, RecordAt(bytes, k))) return loader.fault();
  return Status::Ok();
}

}  // namespace tabview
