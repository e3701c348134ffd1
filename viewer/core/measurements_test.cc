/*
 * Exercises the table loader, from the 54 ms grid up to reading files from a disk. The Load tests
 * build table bytes in memory, pass them to LoadMeasurements and look at the series, the jitter
 * span, the reports and the status. The ReadMeasurements tests put such bytes into MemoryFiles and
 * require the buffered read to match a load of the whole bytes, even when reads are small or the
 * file shrinks after the open. Many inputs are padded, because a series has room for only half as
 * many samples as the table has records.
 */
#include "core/measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "table/table_format.h"
#include "testing/memory_files.h"
#include "testing/table_writer.h"

namespace tabview {
namespace {

using namespace std::string_literals;

// 80 is 54 + 26 and stays at 54, while 81 is 54 + 27 and goes up to 108. Negative values only drop
// their remainder: -100 becomes -54 and -30 becomes 0. The last input is INT32_MAX - INT32_MIN,
// which needs 64 bits; its remainder of 21 is dropped.
TEST(QuantiseTest, PutsDifferencesOnThe54MsGrid) {
  const struct { int64_t in, out; } cases[] = {
      {0, 0},     {26, 0},     {27, 54},   {80, 54},        {81, 108},
      {1000, 1026}, {-30, 0},  {-100, -54}, {-27, 0},       {53, 54},
      {4294967295LL, 4294967274LL},  // extreme stamps: no overflow
  };
  for (const auto& c : cases) EXPECT_EQ(Quantise(c.in), c.out) << c.in;
}

struct Loaded {
  Status status;
  Measurements m;
  std::string reports;
};

Loaded LoadBytes(const std::string& bytes) {
  Loaded l;
  StringTextOut out;
  l.status = LoadMeasurements("run.tab", bytes, out, &l.m);
  l.reports = out.text();
  return l;
}

// `padded_to` raises the record count, and so the capacity of both series, for tables whose few
// records would leave too little room.
Loaded Load(std::vector<TableEntry> records, size_t padded_to = 0) {
  return LoadBytes(MakeTable({"one", "two", "three"}, PaddedTo(std::move(records), padded_to)));
}

// With no records the capacity is 0, yet each series still has slot 0, so the vectors hold one
// zero and are not empty.
TEST(LoadTest, TableWithoutRecords) {
  Loaded l = Load({});
  ASSERT_TRUE(l.status.ok());
  EXPECT_EQ(l.m.header_lines[0], HeaderLine("one"));
  EXPECT_EQ(l.m.header_lines[2], HeaderLine("three"));
  EXPECT_EQ(l.m.compressed_count, 0);
  EXPECT_EQ(l.m.uncompressed_count, 0);
  EXPECT_EQ(l.m.jitter_span, 0.0f);
  EXPECT_EQ(l.m.compressed_times, std::vector<float>{0.0f});
  EXPECT_EQ(l.m.uncompressed_times, std::vector<float>{0.0f});
  EXPECT_EQ(l.reports, "");
}

// In the restart case the second BSI sets the count to 0 and slot 1 to 0; the CSI at 1162 then
// stores 162 ms there, while slot 2 keeps its old 0.108. In the shared stamp case the CSC at 216
// is measured from the CSI at 108, and the CSC at 540 from 216, since the ESI between them does
// not move the previous stamp.
TEST(LoadTest, SeriesFromBeginAndCompletionRecords) {
  const struct {
    const char* what;
    std::vector<TableEntry> records;
    std::vector<float> compressed, uncompressed;  // slots 1..
    int16_t compressed_count, uncompressed_count;
  } cases[] = {
      {"begin and end only", {{5, "BSI"}, {900, "ESI"}}, {0}, {0}, 0, 0},
      {"differences 80, 81, 1000",
       {{1000, "BSI"}, {1080, "CSI"}, {1161, "CSI"}, {2161, "CSI"}},
       {0.054f, 0.108f, 1.026f}, {0, 0, 0}, 3, 0},
      {"second begin restarts the count, keeps higher slots",
       {{0, "BSI"}, {54, "CSI"}, {162, "CSI"}, {1000, "BSI"}, {1162, "CSI"}},
       {0.162f, 0.108f}, {0, 0}, 1, 0},
      {"completion before any begin is measured from 0", {{540, "CSI"}}, {0.54f}, {0}, 1, 0},
      {"one previous stamp for both transfers",
       {{0, "BSI"}, {108, "CSI"}, {216, "CSC"}, {500, "ESI"}, {540, "CSC"}},
       {0.108f, 0}, {0.108f, 0.324f}, 1, 2},
      {"end, jitter and unknown records leave the previous stamp",
       {{0, "BSC"}, {9999, "ESC"}, {7777, "BJI"}, {5555, "xyz"}, {1026, "CSC"}},
       {0}, {1.026f}, 0, 1},
      {"negative difference truncates toward zero",
       {{1000, "BSI"}, {900, "CSI"}, {880, "CSI"}}, {-0.054f, 0.0f}, {0, 0}, 2, 0},
      {"extreme stamps",
       {{INT32_MIN, "BSI"}, {INT32_MAX, "CSI"}},
       {static_cast<float>(4294967274.0 / 1000.0)}, {0}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Makes sure the slots compared below exist. Three expected samples ask for 8 records, which
    // give a capacity of 4. No uncompressed list is longer than its compressed one, so the one
    // size serves both.
    Loaded l = Load(c.records, 2 * c.compressed.size() + 2);
    ASSERT_TRUE(l.status.ok()) << l.status.message();
    EXPECT_EQ(l.m.compressed_count, c.compressed_count);
    EXPECT_EQ(l.m.uncompressed_count, c.uncompressed_count);
    for (size_t i = 0; i < c.compressed.size(); ++i)
      EXPECT_EQ(l.m.compressed_times[i + 1], c.compressed[i]) << "slot " << i + 1;
    for (size_t i = 0; i < c.uncompressed.size(); ++i)
      EXPECT_EQ(l.m.uncompressed_times[i + 1], c.uncompressed[i]) << "slot " << i + 1;
  }
}

// BJI stores its own stamp as the span, and EJI replaces it with the difference. So a lone BJI
// leaves 1000, a lone EJI is measured from 0, and a later BJI overwrites a finished span. An EJI
// stamped 0 gives 0 whatever the start was. In the single precision case 16777220 - 16777216 gives
// 4, not 3.
TEST(LoadTest, JitterSpan) {
  const struct {
    std::vector<TableEntry> records;
    float span;
  } cases[] = {
      {{{1000, "BJI"}, {5000, "EJI"}}, 4000.0f},
      {{{1000, "BJI"}, {0, "EJI"}}, 0.0f},
      {{{1000, "BJI"}}, 1000.0f},
      {{{7, "EJI"}}, 7.0f},
      {{{1000, "BJI"}, {5000, "EJI"}, {200, "BJI"}}, 200.0f},
      // the start is kept in single precision: 16777217 is stored as 16777216
      {{{16777217, "BJI"}, {16777220, "EJI"}}, 4.0f},
      {{{-5, "BJI"}, {-1, "EJI"}}, 4.0f},
  };
  for (const auto& c : cases) {
    Loaded l = Load(c.records);
    ASSERT_TRUE(l.status.ok());
    EXPECT_EQ(l.m.jitter_span, c.span) << c.records.front().stamp;
  }
}

// Item codes are case-sensitive, so "csi" is unknown, and only three of the item's four characters
// are printed. The stamp -4 is -0.004 s and keeps its sign as -0.00. The unknown record at 12345
// does not become the previous stamp: the CSI at 54 is still measured from 0.
TEST(LoadTest, UnknownItemsAreReportedAndSkipped) {
  Loaded l = Load({{0, "BSI"}, {12345, "XYZW"}, {54, "CSI"}, {-4, "csi"}}, 6);
  ASSERT_TRUE(l.status.ok());
  EXPECT_EQ(l.reports,
            "Unknown vantor.tab item:\n"
            "   12.35  XYZ\n"
            "Unknown vantor.tab item:\n"
            "   -0.00  csi\n");
  EXPECT_EQ(l.m.compressed_count, 1);
  EXPECT_EQ(l.m.compressed_times[1], 0.054f);
}

// The outcomes fit a record count of (length - 240) / 8 rounded to the nearest, with halves going
// to the even number. 244 bytes give 0.5 and so no record, 252 give 1.5 and so two, and 260 give
// 2.5 and so two again. A counted record that the file holds only in part is filled up with zeros.
TEST(LoadTest, OddFileLengths) {
  const std::string table = MakeTable({}, {{1000, "BJI"}, {3000, "EJI"}, {4000, "EJI"}});
  const struct {
    size_t length;
    std::string reports;
    float jitter;
  } cases[] = {
      {244, "", 0.0f},
      // the item code is incomplete: its missing bytes read as zero
      {245, "Unknown vantor.tab item:\n    1.00  B\0\0\n"s, 0.0f},
      {247, "", 1000.0f},  // complete code, fourth byte missing: counts
      // one record and 4 bytes: the second record has a stamp and no item
      {252, "Unknown vantor.tab item:\n    3.00  \0\0\0\n"s, 1000.0f},
      {260, "", 2000.0f},  // two records and 4 bytes: two records
  };
  for (const auto& c : cases) {
    Loaded l = LoadBytes(WithLength(table, c.length));
    ASSERT_TRUE(l.status.ok()) << c.length;
    EXPECT_EQ(l.reports, c.reports) << c.length;
    EXPECT_EQ(l.m.jitter_span, c.jitter) << c.length;
  }
}

// 262380 bytes would be 32767.5 records, which rounds to 32768, one more than the 16-bit record
// count can hold. The length is refused before any record is read, so nothing is reported.
TEST(LoadTest, RefusesWhatIsNoTable) {
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {std::string(239, 'x'), "run.tab: not a results table: 239 bytes is shorter than its 240-byte header"},
      {std::string(0, 'x'), "run.tab: not a results table: 0 bytes is shorter than its 240-byte header"},
      {std::string(262380, '\0'), "run.tab: not a results table: 262380 bytes is longer than the largest table (262379 bytes, 32767 records)"},
  };
  for (const auto& c : cases) {
    Loaded l = LoadBytes(c.bytes);
    EXPECT_EQ(l.status.code(), StatusCode::kNotATable);
    EXPECT_EQ(l.status.message(), c.message);
    EXPECT_EQ(l.reports, "");
  }
}

// Ten records give a capacity of 5, so the sixth CSI, which is record 7, is the fault. With one
// record the capacity is 0 and already the begin record fails, because it would have to clear slot
// 1, which does not exist. Three records give a capacity of 1, as the half is rounded down.
TEST(LoadTest, StopsAtTheFirstSampleBeyondTheCapacity) {
  const struct {
    std::vector<TableEntry> records;
    const char* message;
  } cases[] = {
      {PaddedTo({{0, "BSI"}, {54, "CSI"}, {108, "CSI"}, {162, "CSI"}, {216, "CSI"},
                 {270, "CSI"}, {324, "CSI"}, {9, "bad"}}, 10),
       "run.tab: record 7 of 10 (CSI): sample 6 exceeds the capacity of the "
       "compressed series (5, half the record count)"},
      {{{0, "BSI"}}, "run.tab: record 1 of 1 (BSI): the compressed series has no "
                     "room for any sample (the table has fewer than 2 records)"},
      {{{0, "BSC"}}, "run.tab: record 1 of 1 (BSC): the uncompressed series has no "
                     "room for any sample (the table has fewer than 2 records)"},
      {{{0, "CSC"}, {5, "CSC"}, {6, "ESC"}}, "run.tab: record 2 of 3 (CSC): sample 2 exceeds "
       "the capacity of the uncompressed series (1, half the record count)"},
  };
  for (const auto& c : cases) {
    Loaded l = LoadBytes(MakeTable({}, c.records));
    EXPECT_EQ(l.status.code(), StatusCode::kNotATable);
    EXPECT_EQ(l.status.message(), c.message);
    EXPECT_EQ(l.reports, "");  // the unknown record after the fault is never read
  }
  // A jitter record needs no slot in a series, so a table of one record can load.
  Loaded one = Load({{0, "BJI"}});
  EXPECT_TRUE(one.status.ok());
}

TEST(LoadTest, RecordsOfAllOnesOrAllZeros) {
  // Eight FF bytes make a stamp of -1, printed as -0.00, and an item code that matches no known
  // one.
  const std::string ones = std::string(240, 'h') + std::string(8 * 3, '\xFF');
  Loaded l = LoadBytes(ones);
  ASSERT_TRUE(l.status.ok());
  std::string line = "Unknown vantor.tab item:\n   -0.00  \xFF\xFF\xFF\n";
  EXPECT_EQ(l.reports, line + line + line);

  const std::string zeros = std::string(240 + 8 * 2, '\0');
  l = LoadBytes(zeros);
  ASSERT_TRUE(l.status.ok());
  // The s suffix keeps the zero bytes of the item; a plain literal would end at the first of them.
  line = "Unknown vantor.tab item:\n    0.00  \0\0\0\n"s;
  EXPECT_EQ(l.reports, line + line);
  EXPECT_EQ(l.m.header_lines[0], std::string(80, '\0'));
}

// Reading in pieces against today's way, the whole file read and then
// loaded: the same measurements, reports and failures.
struct ReadOutcome {
  Status status;
  Measurements m;
  std::string reports;
};

// The length is checked before the bytes are cut to kMaxTableLength, since the cut would hide that
// a file is too long. ReadWholeMeasurements keeps the same order.
ReadOutcome ReadWhole(const std::string& bytes) {  // the file as it was read
  ReadOutcome o;
  StringTextOut out;
  o.status = CheckTableLength("t.tab", static_cast<int64_t>(bytes.size()));
  if (o.status.ok())
    o.status = LoadMeasurements("t.tab", bytes.substr(0, kMaxTableLength), out, &o.m);
  o.reports = out.text();
  return o;
}

ReadOutcome ReadInPieces(MemoryFiles& files) {
  ReadOutcome o;
  StringTextOut out;
  o.status = ReadMeasurements(files, "t.tab", out, &o.m);
  o.reports = out.text();
  return o;
}

void ExpectSame(const ReadOutcome& a, const ReadOutcome& b, const std::string& what) {
  EXPECT_EQ(a.status.code(), b.status.code()) << what;
  EXPECT_EQ(a.status.message(), b.status.message()) << what;
  EXPECT_EQ(a.reports, b.reports) << what;
  if (!a.status.ok()) return;  // what was loaded up to a fault is not shown
  EXPECT_EQ(a.m.header_lines, b.m.header_lines) << what;
  EXPECT_EQ(a.m.record_count, b.m.record_count) << what;
  EXPECT_EQ(a.m.series_capacity, b.m.series_capacity) << what;
  EXPECT_EQ(a.m.compressed_count, b.m.compressed_count) << what;
  EXPECT_EQ(a.m.uncompressed_count, b.m.uncompressed_count) << what;
  EXPECT_EQ(a.m.compressed_times, b.m.compressed_times) << what;
  EXPECT_EQ(a.m.uncompressed_times, b.m.uncompressed_times) << what;
  // Compares the bits because == would take 0 and -0 for equal.
  EXPECT_EQ(std::bit_cast<uint32_t>(a.m.jitter_span), std::bit_cast<uint32_t>(b.m.jitter_span))
      << what;
}

// A table of `count` records: series of varied differences, with unknown
// items (and a jitter pair) at the records in `odd`.
std::string VariedTable(int count, const std::vector<int>& odd) {
  std::vector<TableEntry> records;
  int32_t stamp = 0;
  for (int k = 0; k < count; ++k) {
    // Steps run from 17 to 416 ms, so many different differences occur, and even 32767 records
    // stay far within a 32-bit stamp.
    stamp += 17 + (k * 37) % 400;
    const bool unknown = std::find(odd.begin(), odd.end(), k) != odd.end();
    // Each 500 records hold one run of each series: BSI, 249 CSI, BSC, 249 CSC. Every begin record
    // restarts its count, so a long table never fills its capacity.
    const char* item = unknown ? "Q\nZ" : k % 500 == 0 ? "BSI" : k % 500 == 250 ? "BSC"
                       : k % 500 < 250 ? "CSI" : "CSC";
    // The jitter records are set last and so replace whatever the pattern or `odd` chose for that
    // place.
    if (k == 3) item = "BJI";
    if (k == count - 2) item = "EJI";
    records.push_back({stamp, item});
  }
  return MakeTable({"varied", "table", ""}, records);
}

// A compressed series of `n` samples after its begin record.
std::vector<TableEntry> Samples(int n) {
  // Every difference is exactly 54 ms, so each sample is 0.054 s.
  std::vector<TableEntry> records = {{0, "BSI"}};
  for (int k = 1; k <= n; ++k) records.push_back({54 * k, "CSI"});
  return records;
}

// A later fill holds 16384 / 8 = 2048 records, so record 4066 (2018 + 2048) is the first of the
// third fill, just as 2018 is the first of the second. In the capacity fault case 5000 records
// leave room for 2500 samples, so the fault falls at record 2502, in the second fill.
TEST(ReadMeasurementsTest, InPiecesAsWhole) {
  // 2018 records fill the first 16 KB buffer after the header.
  const std::string big = VariedTable(32767, {2016, 2017, 2018, 2019, 4066, 32765});
  const std::string edges = MakeTable({}, {{1000, "BJI"}, {3000, "EJI"}, {4000, "EJI"}});
  std::vector<std::pair<std::string, std::string>> tables = {
      {"largest, unknown items about buffer ends", big},
      {"capacity fault past the first buffer", MakeTable({}, PaddedTo(Samples(3000), 5000))},
      {"unknown records that end it", MakeTable({}, PaddedTo({{0, "BSI"}}, 6000)) + std::string(8 * 3000, 'C')},
      {"too long", big + std::string(8, 'x')},
      {"no room", MakeTable({}, {{0, "BSC"}})},
  };
  // These lengths run from just short of the 240-byte header to past the second record, so every
  // way of cutting a record is met.
  for (size_t length = 236; length <= 262; ++length)
    tables.push_back({"length " + std::to_string(length), WithLength(edges, length)});
  for (size_t read_limit : {0, 5, 8, 4093}) {  // 5: records straddle reads
    for (const auto& [what, bytes] : tables) {
      MemoryFiles files;
      files.AddFile("t.tab", bytes);
      files.LimitReads(read_limit);
      ExpectSame(ReadInPieces(files), ReadWhole(bytes),
                 what + ", reads of " + std::to_string(read_limit));
    }
  }
}

// The result must be that of a file which had the shorter length all along. Reports from the pass
// in pieces are held back and dropped when the file turns out short; otherwise the unknown record
// 2018 would be reported twice where the cut leaves it in.
TEST(ReadMeasurementsTest, TableCutShortWhileReadCountsWhatWasRead) {
  const std::string big = VariedTable(30000, {2018, 29000});
  // The cuts fall inside the header, right after it, inside the first record, at the end of the
  // first 16384-byte fill, five bytes past it, and further on.
  for (size_t kept : {0, 100, 240, 245, 16384, 16389, 100000, 240000}) {
    MemoryFiles files;
    files.AddFile("t.tab", big);
    files.CutShortAfterOpen("t.tab", kept);
    // Only the two odd lengths, 245 and 16389, are read with a limit of 8192.
    files.LimitReads(kept % 2 ? 8192 : 0);
    ExpectSame(ReadInPieces(files), ReadWhole(big.substr(0, kept)),
               "cut to " + std::to_string(kept));
  }
}

// A read failure must come back as the disk's own error and not as a shortened table, so
// ReadMeasurements looks at the failure before it looks at whether the file was cut short. Nothing
// is reported in any of these cases.
TEST(ReadMeasurementsTest, FailuresOfTheDisk) {
  MemoryFiles files;
  files.AddFile("bad.tab", VariedTable(10, {}));
  files.FailReading("bad.tab");
  files.AddOther("fifo.tab");
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"bad.tab", "bad.tab: cannot read it: Input/output error"},
      {"fifo.tab", "fifo.tab: cannot read it: not an ordinary file"},
      {"none.tab", "none.tab: cannot open it: No such file or directory"},
  };
  for (const auto& c : cases) {
    StringTextOut out;
    Measurements m;
    const Status s = ReadMeasurements(files, c.path, out, &m);
    EXPECT_EQ(s.code(), StatusCode::kCannotRead) << c.path;
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(files.reads(), 0);  // the pieces come through the open file
}

}  // namespace
}  // namespace tabview
