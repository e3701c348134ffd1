#include "core/measurements.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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

// Applies the records [0, count) to `m`, whose series are sized; on a fault
// returns it with `m` as loaded up to there.  `pieces` hands them over:
// Whole(&p, most) puts at `p` up to `most` records the file holds whole and
// returns how many (0 when no more are held whole, or on a read failure);
// Rest(k) is record k, held in part or not at all (its missing bytes 0).
template <typename Pieces>
Status ApplyRecords(std::string_view name, int64_t count, Pieces& pieces,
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
  int64_t k = 0;
  bool ok = true;
  while (ok && k < count) {
    const char* p = nullptr;
    const int64_t end = k + pieces.Whole(&p, count - k);
    if (end == k) break;
    while (ok && k < end) {
      // Runs of samples of one series take the short way; any other
      // record, and a sample with no room (a fault), the full one.
      const uint32_t code = CodeAt(p);
      int64_t taken = 0;
      if (code == Code('C', 'S', 'I'))
        taken = TakeRun(p, end - k, code, capacity, compressed, previous_stamp, times);
      else if (code == Code('C', 'S', 'C'))
        taken = TakeRun(p, end - k, code, capacity, uncompressed, previous_stamp, times);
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
  }
  for (; ok && k < count; ++k) ok = record(k, pieces.Rest(k));
  m.compressed_count = static_cast<int16_t>(compressed.count);
  m.uncompressed_count = static_cast<int16_t>(uncompressed.count);
  return ok ? Status::Ok() : fault;
}

// The records of a whole file in memory: one piece, then its tail.
class BytesInMemory {
 public:
  explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
  int64_t Whole(const char** p, int64_t most) {
    const int64_t held = (static_cast<int64_t>(bytes_.size()) - kHeaderSize) / kRecordSize;
    const int64_t n = std::min(most, held - given_);
    if (n <= 0) return 0;
    *p = bytes_.data() + kHeaderSize + given_ * kRecordSize;
    given_ += n;
    return n;
  }
  TimeRecord Rest(int64_t k) const { return RecordAt(bytes_, k); }

 private:
  std::string_view bytes_;
  int64_t given_ = 0;
};

// Empties `out` and sizes it for a file of `length` bytes; kNotATable for a
// length no table has.
Status Prepare(std::string_view table_name, int64_t length, Measurements* out) {
  *out = Measurements{};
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
  return Status::Ok();
}

// The header lines from the file's first kHeaderSize bytes.
void TakeHeader(std::string_view header, Measurements* out) {
  for (int i = 0; i < kHeaderLineCount; ++i)
    out->header_lines[i] = std::string(
        header.substr(static_cast<size_t>(i) * kHeaderLineLength, kHeaderLineLength));
}

// The records of a file read in pieces into one buffer.  The file's first
// fill holds its header.  Reads stop at the length the file had at the open.
class PiecesFromReader {
 public:
  PiecesFromReader(FileReader& reader, int64_t length) : reader_(reader), remaining_(length) {}

  // The header, after the first fill; false when the file holds less of it.
  bool TakeHeader(std::string_view* header) {
    Fill();
    if (filled_ < static_cast<size_t>(kHeaderSize)) return false;
    *header = std::string_view(buffer_, kHeaderSize);
    at_ = kHeaderSize;
    return true;
  }
  int64_t Whole(const char** p, int64_t most) {
    if (filled_ - at_ < static_cast<size_t>(kRecordSize)) {
      if (ended_) return 0;
      std::memmove(buffer_, buffer_ + at_, filled_ - at_);
      filled_ -= at_;
      at_ = 0;
      Fill();
    }
    const int64_t n =
        std::min<int64_t>(most, static_cast<int64_t>((filled_ - at_) / kRecordSize));
    if (n <= 0) return 0;
    *p = buffer_ + at_;
    at_ += static_cast<size_t>(n) * kRecordSize;
    return n;
  }
  // The next record past the whole ones: the bytes left, then zeros.
  TimeRecord Rest(int64_t) {
    const std::string_view left(buffer_ + at_, filled_ - at_);
    at_ = filled_;
    return RecordAt(left, -kHeaderSize / kRecordSize);
  }
  // Reads what is left of the file, to learn whether it ends as it should.
  void Drain() {
    while (!ended_) {
      filled_ = at_ = 0;
      Fill();
    }
  }
  // Whether the file ended before its length at the open, and the read
  // failure that ended it, if one did.
  bool cut_short() const { return cut_short_; }
  const Status& failure() const { return failure_; }

 private:
  // Reads into the buffer until it is full or the file ends.
  void Fill() {
    while (!ended_ && filled_ < sizeof(buffer_)) {
      const size_t want = static_cast<size_t>(
          std::min<int64_t>(remaining_, static_cast<int64_t>(sizeof(buffer_) - filled_)));
      size_t got = 0;
      if (Status s = reader_.Read(buffer_ + filled_, want, &got); !s.ok()) {
        failure_ = s;
        ended_ = true;
        return;
      }
      filled_ += got;
      remaining_ -= static_cast<int64_t>(got);
      if (got == 0) cut_short_ = true;
      ended_ = remaining_ == 0 || got == 0;
    }
  }

  FileReader& reader_;
  int64_t remaining_;
  size_t filled_ = 0, at_ = 0;
  bool ended_ = false, cut_short_ = false;
  Status failure_;
  char buffer_[16384];  // a multiple of the record size, as the header is
};

// Today's way: the whole file read at once, then loaded.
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
  if (Status s = Prepare(table_name, static_cast<int64_t>(bytes.size()), out); !s.ok())
    return s;
  TakeHeader(bytes, out);
  BytesInMemory pieces(bytes);
  return ApplyRecords(table_name, out->record_count, pieces, reports, *out);
}

Status ReadWholeMeasurements(Disk& disk, const std::string& path, TextOut& reports,
                             Measurements* out, std::string* bytes) {
  int64_t length = 0;
  if (Status s = disk.ReadFile(path, kMaxTableLength, bytes, &length); !s.ok()) return s;
  // Only the first kMaxTableLength bytes were read: the length says more.
  if (Status s = CheckTableLength(path, length); !s.ok()) return s;
  return LoadMeasurements(path, *bytes, reports, out);
}

Status ReadMeasurements(Disk& disk, const std::string& path, TextOut& reports,
                        Measurements* out) {
  std::string bytes;  // when the file is read whole after all
  std::unique_ptr<FileReader> reader;
  int64_t length = 0;
  if (Status s = disk.OpenFile(path, &reader, &length); !s.ok()) return s;
  // No table has such a length: the errors come from the whole way.
  if (length < kHeaderSize || length > kMaxTableLength) {
    reader.reset();
    return ReadWholeMeasurements(disk, path, reports, out, &bytes);
  }
  PiecesFromReader pieces(*reader, length);
  std::string_view header;
  Status loaded;
  HeldTextOut held;  // passed on once the file is known to be whole
  if (pieces.TakeHeader(&header)) {
    Prepare(path, length, out);  // ok: the length was checked
    TakeHeader(header, out);
    loaded = ApplyRecords(path, out->record_count, pieces, held, *out);
    pieces.Drain();
  }
  if (!pieces.failure().ok()) return pieces.failure();
  if (pieces.cut_short()) {
    reader.reset();
    return ReadWholeMeasurements(disk, path, reports, out, &bytes);
  }
  held.PassOn(reports);
  return loaded;
}

}  // namespace tabview
