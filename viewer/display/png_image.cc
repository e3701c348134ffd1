#include "display/png_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "checksum/crc32.h"
#include "core/screen_mode.h"
#include "display/run_deflate.h"

namespace tabview {
namespace {

void PutBig32(std::string* out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out->append(b, 4);
}

// Starts a chunk of type `type`; returns where its type begins, for
// EndChunk.  The length is filled in by EndChunk.
size_t BeginChunk(std::string* out, const char* type) {
  PutBig32(out, 0);
  const size_t at = out->size();
  out->append(type, 4);
  return at;
}

void EndChunk(std::string* out, size_t type_at) {
  const uint32_t length = static_cast<uint32_t>(out->size() - type_at - 4);
  for (int i = 0; i < 4; ++i)
    (*out)[type_at - 4 + i] = static_cast<char>(length >> (24 - 8 * i));
  PutBig32(out, base::Crc32(std::string_view(*out).substr(type_at)));
}

}  // namespace

Status EncodePng(const Framebuffer& fb, std::string* png_out) {
  return PngEncoder().Encode(fb, png_out);
}

Status PngEncoder::Encode(const Framebuffer& fb, std::string* png_out) {
  // 4:3 at the mode's width; the 480-line modes have square pixels already.
  return EncodeScaled(fb, fb.mode().width, DisplayHeightFor(fb.mode()), png_out);
}

Status PngEncoder::EncodeScaled(const Framebuffer& fb, int width, int height,
                                std::string* png_out) {
  png_out->clear();
  const ScreenMode& mode = fb.mode();
  const int colours = mode.colours;
  if (width <= 0 || height <= 0 || colours <= 0 || colours > 256)
    return Status(StatusCode::kInternal, "cannot encode a PNG picture");

  // The picture's rows, each a filter byte (0: none) and one palette index
  // per pixel; row y shows screen row y * screen height / picture height,
  // column x screen column x * screen width / picture width.  The deflate
  // takes them a part at a time, straight from the screen.
  const size_t row_bytes = static_cast<size_t>(width) + 1;
  const size_t size = row_bytes * static_cast<size_t>(height);
  const uint8_t* const pixels = fb.pixels().data();
  std::vector<int> columns;  // empty when the picture has the screen's width
  if (width != mode.width)
    for (int x = 0; x < width; ++x)
      columns.push_back(static_cast<int>(int64_t{x} * mode.width / width));
  const auto rows = [&](size_t at, size_t n, uint8_t* into) {
    while (n > 0) {
      const size_t y = at / row_bytes, x = at % row_bytes;
      const size_t take = std::min(n, row_bytes - x);
      const size_t source = y * static_cast<size_t>(mode.height) / height;
      const uint8_t* row = pixels + source * mode.width;
      size_t from = x == 0 ? 0 : x - 1, count = x == 0 ? take - 1 : take;
      if (x == 0) *into++ = 0;
      if (columns.empty()) {
        std::memcpy(into, row + from, count);
      } else {
        for (size_t i = 0; i < count; ++i) into[i] = row[columns[from + i]];
      }
      at += take, n -= take, into += count;
    }
  };

  std::string bytes;
  bytes.reserve(size / 16 + 1024);
  bytes.append("\x89PNG\r\n\x1a\n", 8);
  size_t at = BeginChunk(&bytes, "IHDR");
  PutBig32(&bytes, static_cast<uint32_t>(width));
  PutBig32(&bytes, static_cast<uint32_t>(height));
  // 8 bits, palette colour, deflate, adaptive filtering, not interlaced
  bytes.append("\x08\x03\x00\x00\x00", 5);
  EndChunk(&bytes, at);

  at = BeginChunk(&bytes, "PLTE");
  for (int i = 0; i < colours; ++i) {
    const char rgb[3] = {static_cast<char>(fb.palette()[i].r), static_cast<char>(fb.palette()[i].g),
                         static_cast<char>(fb.palette()[i].b)};
    bytes.append(rgb, 3);
  }
  EndChunk(&bytes, at);

  // The mode the screen was drawn in, for whoever looks at the file.
  at = BeginChunk(&bytes, "tEXt");
  char mode_text[8];
  const int n = std::snprintf(mode_text, sizeof mode_text, "%d", mode.number);
  bytes.append("Screen mode", 12);  // with its NUL separator
  bytes.append(mode_text, static_cast<size_t>(n));
  EndChunk(&bytes, at);

  // Screens are long runs of one colour and rows that repeat the one above.
  at = BeginChunk(&bytes, "IDAT");
  AppendRunDeflate(rows, size, row_bytes, &deflate_, &bytes);
  EndChunk(&bytes, at);

  at = BeginChunk(&bytes, "IEND");
  EndChunk(&bytes, at);
  *png_out = std::move(bytes);
  return Status::Ok();
}

}  // namespace tabview
