// The measurements read from one results table, and the loader that fills
// them.  Series slots run 0..capacity; samples live in slots 1..count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk.h"
#include "core/status.h"
#include "core/text_out.h"

namespace tabview {

struct Measurements {
  std::array<std::string, 3> header_lines;  // 80 bytes each, code page 437
  int16_t record_count = 0;
  int16_t series_capacity = 0;
  std::vector<float> compressed_times;    // seconds per 1024-byte record
  int16_t compressed_count = 0;
  std::vector<float> uncompressed_times;
  int16_t uncompressed_count = 0;
  float jitter_span = 0.0f;               // milliseconds; 0 = not measured
};

// Puts a difference of stamps on the 54 ms grid: the nearest multiple of 54
// for a difference >= 0 (27 rounds up), truncated toward zero for one < 0.
// Taken in 64 bits so that differences of extreme stamps stay exact.
int64_t Quantise(int64_t difference_ms);

// Ok when a file of `length` bytes is no longer than the largest table;
// else kNotATable naming `table_name`, the length and the limit.
Status CheckTableLength(std::string_view table_name, int64_t length);

// Loads the table held in `bytes` (the whole file).  Unknown items are
// reported on `reports` as they pass.  `table_name` only names the file in
// error messages.  Fails with kNotATable for a file shorter than the header
// or longer than the largest table (CheckTableLength), and for a record that would put a
// sample beyond its series' capacity; on failure `out` holds what was loaded
// up to the fault and must not be shown.
Status LoadMeasurements(std::string_view table_name, std::string_view bytes,
                        TextOut& reports, Measurements* out);

// Reads the table at `path` from `disk` and loads it, with the outcome of
// ReadFile (at most kMaxTableLength bytes), CheckTableLength on the length
// it gives and LoadMeasurements on the bytes, reports and failures alike;
// but a whole table goes through one small buffer.  A table found cut short
// while it is read is read again whole.
Status ReadMeasurements(Disk& disk, const std::string& path, TextOut& reports,
                        Measurements* out);

// The same outcome, the file read whole into `bytes` (replaced), for a
// caller that needs its records as they are too (tabview /J).
Status ReadWholeMeasurements(Disk& disk, const std::string& path, TextOut& reports,
                             Measurements* out, std::string* bytes);

}  // namespace tabview
