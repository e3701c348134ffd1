// A zlib stream (RFC 1950/1951) for pictures made of long runs of one
// colour and of rows that repeat the row above: the only matches it looks
// for are the byte before (runs) and the byte one row back, so it is far
// faster than a general search, and as small as zlib's run-length strategy
// on such pictures.  One block with its own Huffman codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tabview {

// Appends the zlib stream of `data` (`size` bytes, rows of `row_bytes`) to
// `*out`.  Any data gives a valid stream; row_bytes 0 looks for runs only.
void AppendRunDeflate(const uint8_t* data, size_t size, size_t row_bytes, std::string* out);

// The Adler-32 checksum of `data`, as a zlib stream ends with it.
uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace tabview
