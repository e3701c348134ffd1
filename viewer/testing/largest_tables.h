// The largest tables the format allows (32767 records), for the benchmarks
// and `make_table --largest`.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// Steady times: compressed records 300-599 ms apart, incompressible ones
// 700-1199 ms (16382 and 16379 records, with their end records).
std::string SteadyLargestTable();

// Times of 270-1350 ms from a fixed pseudo-random sequence, on the 54 ms
// grid once quantised (16382 compressed, 16381 incompressible records).
std::string ScatteredLargestTable();

// The table `kind` ("steady" or "scattered") names; empty for another name.
std::string LargestTable(std::string_view kind);

}  // namespace tabview
