#include "serial/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

// Lines cut from `input`, fed in pieces of `piece` bytes, with a line of
// `capacity` bytes; a last line still open is given as it stands.
std::vector<std::string> Lines(const std::string& input, size_t piece,
                               int capacity) {
  LineBuffer buffer;
  std::vector<std::string> lines;
  char line[64];
  int length = 0;
  for (size_t at = 0; at < input.size(); at += piece) {
    buffer.Append(input.substr(at, piece));
    while (buffer.MoveInto(line, length, capacity, '\r')) {
      lines.emplace_back(line, length);
      length = 0;
    }
  }
  if (length > 0) lines.emplace_back(line, length);
  return lines;
}

TEST(LineBufferTest, LinesEndAtTheTerminatorOrAFullLineWhateverThePieces) {
  const std::string input = "\r\nOK\r\n" + std::string(12, 'x') + "\rREST";
  const std::vector<std::string> expected = {
      "\r", "\nOK\r", "\n" + std::string(9, 'x'), "xxx\r", "REST"};
  for (size_t piece : {1u, 2u, 5u, 100u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Lines(input, piece, 10), expected);
  }
}

TEST(LineBufferTest, BytesAndClear) {
  LineBuffer buffer;
  buffer.Append(std::string("a\0b\rc", 5));
  char bytes[3];
  ASSERT_EQ(buffer.TakeBytes(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
  EXPECT_EQ(buffer.size(), 2u);
  buffer.Clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.TakeBytes(bytes, 3), 0);
}

}  // namespace
}  // namespace base
