/*
 * Builds the payload of a numbered record from the run's seed alone. Both record functions mix
 * seed, number and transfer into one starting value, give it to a Random of their own and draw
 * until the payload is full. They share no state, so records can be made in any order.
 */
#include "record_data.h"

#include <cstdio>

#include "frames.h"

namespace linktest {
namespace {

// k must lie between 1 and 63, as a shift by 64 bits is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// One seed per record and transfer.
uint64_t RecordSeed(uint32_t seed, int number, uint64_t transfer) {
  // The transfer takes bit 0 and the number the bits above it: record 3 of transfer 1 gives 7 in
  // the low half, under the seed in the high half.
  return (uint64_t{seed} << 32) ^ (uint64_t(static_cast<uint32_t>(number)) << 1) ^
         transfer;
}

constexpr const char* kSentences[] = {
    "the quick brown fox jumps over the lazy dog. ",
    "pack my box with five dozen liquor jugs. ",
    "now is the time for all good men to come to the aid of the party. ",
    "the modem link test sends plain text that compresses well. ",
};

}  // namespace

uint64_t SplitMix64(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Random::Random(uint64_t seed) {
  // Each step moves the local seed on, so the four words differ and cannot all be zero, a state
  // Next would never leave.
  for (uint64_t& s : s_) s = SplitMix64(&seed);
}

uint64_t Random::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::string CompressibleRecord(uint32_t seed, int number) {
  Random random(RecordSeed(seed, number, 0));
  char first[64];
  std::snprintf(first, sizeof first,
                "Record %05d of the compressible transfer.\r\n", number);
  std::string text = first;
  while (text.size() < kRecordPayload) {
    // The bound must equal the number of kSentences. Changing the order or number of draws changes
    // the bytes a seed stands for.
    text += kSentences[random.Below(4)];
    if (random.Below(3) == 0) text += "\r\n";
  }
  text.resize(kRecordPayload);
  return text;
}

std::string IncompressibleRecord(uint32_t seed, int number) {
  Random random(RecordSeed(seed, number, 1));
  std::string bytes;
  bytes.reserve(kRecordPayload);
  while (bytes.size() < kRecordPayload) {
    uint64_t v = random.Next();
    // Taking the low byte first by shifting keeps the bytes the same whatever the machine's byte
    // order.
    for (int i = 0; i < 8; ++i, v >>= 8) bytes.push_back(static_cast<char>(v & 0xFF));
  }
  return bytes;
}

}  // namespace linktest
