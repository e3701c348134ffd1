// The payloads of the two transfers, fixed by the run's seed so that two
// runs with the same seed send the same bytes.
//
// Compressible records are text: a line naming the record, then sentences
// from a set of four, picked by the seed, in lines of irregular length.  A
// modem's compressor (V.42bis, 2048 codewords) gets well over 4:1 from
// them once its dictionary has seen a few records.
// Incompressible records are the output of a seeded generator
// (splitmix64 seeding xoshiro256**), one stream per record: no record
// repeats another and no compressor finds anything to take out.
#pragma once

#include <cstdint>
#include <string>

namespace linktest {

// Record `number` (1 = first) of each transfer, kRecordPayload bytes.
std::string CompressibleRecord(uint32_t seed, int number);
std::string IncompressibleRecord(uint32_t seed, int number);

// One step of splitmix64: the next number of the sequence `*state`
// stands at, which it moves on (seeds the generator below; the campaign's
// call order).
uint64_t SplitMix64(uint64_t* state);

// A small seeded generator (xoshiro256**), shared by both.
class Random {
 public:
  explicit Random(uint64_t seed);
  uint64_t Next();
  // A value in [0, bound).
  uint32_t Below(uint32_t bound) {
    return static_cast<uint32_t>((Next() >> 32) * bound >> 32);
  }

 private:
  uint64_t s_[4];
};

}  // namespace linktest
