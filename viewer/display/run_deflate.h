// A zlib stream (RFC 1950/1951) for pictures made of long runs of one
// colour and of rows that repeat the row above: the only matches it looks
// for are the byte before (runs) and the byte one row back, so it is far
// faster than a general search, and as small as zlib's run-length strategy
// on such pictures.  One block with its own Huffman codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tabview {

// Appends the zlib stream of `data` (`size` bytes, rows of `row_bytes`) to
// `*out`.  Any data gives a valid stream; row_bytes 0 looks for runs only.
void AppendRunDeflate(const uint8_t* data, size_t size, size_t row_bytes, std::string* out);

// Puts the data's bytes [at, at + n) at `into`.
using DeflateSource = std::function<void(size_t at, size_t n, uint8_t* into)>;

// Working memory of the deflate, kept from call to call (what it holds
// afterwards is of no use).
struct DeflateMemory {
  std::vector<uint32_t> tokens;
  std::vector<uint8_t> window;  // the part of the data in hand
};

// The same for data that `source` hands over a window at a time, in order,
// each byte once: the whole data is never held at once.
void AppendRunDeflate(const DeflateSource& source, size_t size, size_t row_bytes,
                      DeflateMemory* memory, std::string* out);

// The Adler-32 checksum of `data`, as a zlib stream ends with it; with
// `adler` that of earlier data, the checksum of both together.
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

}  // namespace tabview
