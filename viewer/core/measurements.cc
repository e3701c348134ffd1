#include "core/measurements.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/number_template.h"
#include "table/table_format.h"

namespace tabview {
namespace {

enum class Series { kCompressed, kUncompressed };

// The three characters of an item code as one number, as the first three
// bytes of the item read little-endian.
constexpr uint32_t Code(char a, char b, char c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<unsigned char>(a);
}
uint32_t CodeOf(const TimeRecord& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(r.item.data());
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16;
}

// The nearest multiple of 54 (27 up) for d >= 0, truncated toward zero below.
[[gnu::always_inline]] inline int64_t OnTheGrid(int64_t d) {
  const int64_t q = d / 54;  // truncates toward zero
  const int64_t r = d - 54 * q;
  return 54 * q + (r > 26 ? 54 : 0);
}

const char* SeriesName(Series s) {
  return s == Series::kCompressed ? "compressed" : "uncompressed";
}

// The time of a difference of stamps, float(OnTheGrid(d) / 1000.0) seconds.
// Tables hold few distinct differences, so the times of recent ones are
// kept, in a slot chosen by the difference's low bits.
class TimeMemo {
 public:
  float Of(int64_t difference) {
    const size_t slot = static_cast<uint64_t>(difference) % kSlots;
    if (differences_[slot] != difference) [[unlikely]] {
      differences_[slot] = difference;
      seconds_[slot] = static_cast<float>(static_cast<double>(OnTheGrid(difference)) / 1000.0);
    }
    return seconds_[slot];
  }

 private:
  static constexpr size_t kSlots = 1024;
  // Apart, so that a slot's two halves are indexed without a multiply.
  std::array<int64_t, kSlots> differences_{};
  std::array<float, kSlots> seconds_{};  // a difference of 0 is 0 s from the start
};

// One series being filled: kept in locals of the loop, so that its count
// stays in a register; written back to the measurements at the end.
struct SeriesFill {
  float* times;
  int count;
};

// The code of the record at p, as CodeOf gives it.
inline uint32_t CodeAt(const char* p) {
  return static_cast<uint32_t>(DecodeFixed32(reinterpret_cast<const unsigned char*>(p + 4))) &
         0xFFFFFF;
}

// Takes the run of `code` sample records at p (at most `available`) into
// `f` while it has room below `capacity`; returns how many it took.  The
// loop's state stays in locals, so that it keeps to registers.
[[gnu::noinline]] int64_t TakeRun(const char* p, int64_t available, uint32_t code, int capacity,
                       SeriesFill& f, int32_t& previous_stamp, TimeMemo& times) {
  const int64_t n = std::min<int64_t>(available, capacity - f.count);
  float* const out = f.times + f.count + 1;  // not f's own fields: a local
  int64_t previous = previous_stamp;
  int64_t j = 0;
  for (; j < n && CodeAt(p) == code; ++j, p += kRecordSize) {
    const int64_t stamp = DecodeFixed32(reinterpret_cast<const unsigned char*>(p));
    out[j] = times.Of(stamp - previous);
    previous = stamp;
  }
  f.count += static_cast<int>(j);
  previous_stamp = static_cast<int32_t>(previous);
  return j;
}

[[gnu::noinline]] void ReportUnknown(TextOut& reports, const TimeRecord& r) {
  reports.WriteLine("Unknown vantor.tab item:");
  const std::array<TemplateValue, 2> values = {
      TemplateValue(static_cast<double>(r.stamp) / 1000.0),
      TemplateValue(std::string(r.item.data(), r.item.size()))};
  PrintThroughTemplate(reports, "#####.##  \\ \\", values, true);
}

// The faults, kept out of the way of the loop over the records.
[[gnu::cold, gnu::noinline]] Status Fault(std::string_view name, const Measurements& m,
                                          int64_t index, const TimeRecord& r,
                                          const std::string& what) {
  return Status(StatusCode::kNotATable, std::string(name) + ": record " +
                                            std::to_string(index + 1) + " of " +
                                            std::to_string(m.record_count) + " (" +
                                            std::string(r.code()) + "): " + what);
}
[[gnu::cold, gnu::noinline]] Status NoRoom(std::string_view name, const Measurements& m,
                                           int64_t index, const TimeRecord& r, Series s) {
  return Fault(name, m, index, r,
               std::string("the ") + SeriesName(s) +
                   " series has no room for any sample "
                   "(the table has fewer than 2 records)");
}
[[gnu::cold, gnu::noinline]] Status Full(std::string_view name, const Measurements& m,
                                         int64_t index, const TimeRecord& r, Series s,
                                         int count) {
  return Fault(name, m, index, r,
               "sample " + std::to_string(count + 1) + " exceeds the capacity of the " +
                   SeriesName(s) + " series (" + std::to_string(m.series_capacity) +
                   ", half the record count)");
}

// Applies the records [0, count) of `bytes` to `m`, whose series are sized;
// on a fault returns it with `m` as loaded up to there.
Status ApplyRecords(std::string_view name, std::string_view bytes, int64_t count,
                    TextOut& reports, Measurements& m) {
  SeriesFill compressed{m.compressed_times.data(), 0};
  SeriesFill uncompressed{m.uncompressed_times.data(), 0};
  const int capacity = m.series_capacity;
  int32_t previous_stamp = 0;
  TimeMemo times;
  Status fault;

  auto begin = [&](SeriesFill& f, int64_t index, const TimeRecord& r, Series s) __attribute__((always_inline)) {
    if (capacity == 0) {
      fault = NoRoom(name, m, index, r, s);
      return false;
    }
    previous_stamp = r.stamp;
    f.count = 0;
    f.times[1] = 0.0f;
    return true;
  };
  auto complete = [&](SeriesFill& f, int64_t index, const TimeRecord& r, Series s) __attribute__((always_inline)) {
    if (f.count >= capacity) [[unlikely]] {
      fault = Full(name, m, index, r, s, f.count);
      return false;
    }
    ++f.count;
    const int64_t difference =
        static_cast<int64_t>(r.stamp) - static_cast<int64_t>(previous_stamp);
    f.times[f.count] = times.Of(difference);
    previous_stamp = r.stamp;
    return true;
  };
  // Applies one record; false after a fault.
  auto record = [&](int64_t index, const TimeRecord& r) __attribute__((always_inline)) {
    switch (CodeOf(r)) {
      case Code('C', 'S', 'I'): return complete(compressed, index, r, Series::kCompressed);
      case Code('C', 'S', 'C'): return complete(uncompressed, index, r, Series::kUncompressed);
      case Code('B', 'S', 'I'): return begin(compressed, index, r, Series::kCompressed);
      case Code('B', 'S', 'C'): return begin(uncompressed, index, r, Series::kUncompressed);
      case Code('E', 'S', 'I'):
      case Code('E', 'S', 'C'):
        return true;
      case Code('B', 'J', 'I'):
        m.jitter_span = static_cast<float>(r.stamp);
        return true;
      case Code('E', 'J', 'I'):
        // The stored start (single precision) from the exact stamp; the
        // difference of these two is exact in double, then rounded once.
        m.jitter_span = r.stamp != 0 ? static_cast<float>(static_cast<double>(r.stamp) -
                                                          static_cast<double>(m.jitter_span))
                                     : 0.0f;
        return true;
      default:
        ReportUnknown(reports, r);
        return true;
    }
  };

  // The records the file holds whole, read in place; then any the count
  // takes in that it holds in part or not at all.
  const int64_t length = static_cast<int64_t>(bytes.size());
  const int64_t whole = std::min<int64_t>(count, (length - kHeaderSize) / kRecordSize);
  const char* p = bytes.data() + kHeaderSize;
  int64_t k = 0;
  bool ok = true;
  while (ok && k < whole) {
    // Runs of samples of one series take the short way; any other record,
    // and a sample with no room (a fault), the full one.
    const uint32_t code = CodeAt(p);
    int64_t taken = 0;
    if (code == Code('C', 'S', 'I'))
      taken = TakeRun(p, whole - k, code, capacity, compressed, previous_stamp, times);
    else if (code == Code('C', 'S', 'C'))
      taken = TakeRun(p, whole - k, code, capacity, uncompressed, previous_stamp, times);
    if (taken == 0) {
      TimeRecord r;
      r.stamp = DecodeFixed32(reinterpret_cast<const unsigned char*>(p));
      std::memcpy(r.item.data(), p + 4, 4);
      ok = record(k, r);
      taken = 1;
    }
    k += taken;
    p += taken * kRecordSize;
  }
  for (; ok && k < count; ++k) ok = record(k, RecordAt(bytes, k));
  m.compressed_count = static_cast<int16_t>(compressed.count);
  m.uncompressed_count = static_cast<int16_t>(uncompressed.count);
  return ok ? Status::Ok() : fault;
}

}  // namespace

int64_t Quantise(int64_t difference_ms) { return OnTheGrid(difference_ms); }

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
  out->compressed_times = std::vector<float>(out->series_capacity + 1);
  out->uncompressed_times = std::vector<float>(out->series_capacity + 1);
  for (int i = 0; i < kHeaderLineCount; ++i)
    out->header_lines[i] = std::string(
        bytes.substr(static_cast<size_t>(i) * kHeaderLineLength, kHeaderLineLength));
  return ApplyRecords(table_name, bytes, count, reports, *out);
}

}  // namespace tabview
