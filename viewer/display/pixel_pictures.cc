/*
 * Turns the palette screen into bytes for a terminal: plain RGBA, sixel text or kitty commands
 * around a PNG. RGBA and sixel pick source pixels through index tables made once per picture,
 * while the kitty path leaves scaling to the PNG encoder and only limits the size and splits the
 * result into base64 chunks.
 */
#include "display/pixel_pictures.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tabview {
namespace {

// Source index per output column / row (nearest, no smoothing).
std::vector<int> SourceIndexes(int out, int in) {
  std::vector<int> s(out);
  // Widening to 64 bits keeps the product from overflowing. Going from 320 to 640, output 3 takes
  // source 1 and output 639 takes 319, so an index stays below `in`.
  for (int i = 0; i < out; ++i) s[i] = static_cast<int>(int64_t{i} * in / out);
  return s;
}

// Sixel colours are given in percent; adding 127 rounds to nearest, so 128 gives 12927 / 255 = 50.
int Percent(uint8_t v) { return (v * 100 + 127) / 255; }

void AppendRun(std::string& out, int count, char c) {
  // A repeat costs at least three bytes, so it pays only from four on: "!4" and the character
  // against four characters.
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += c;
  } else {
    out.append(static_cast<size_t>(count), c);
  }
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(const uint8_t* p, size_t n, std::string& out) {
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One or two bytes remain and are padded with '=': the single byte 0x41 gives "QQ==".
  if (i < n) {
    uint32_t v = uint32_t{p[i]} << 16;
    if (i + 1 < n) v |= uint32_t{p[i + 1]} << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

std::vector<uint8_t> ScaledRgba(const Framebuffer& screen, int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  const std::vector<int> sx = SourceIndexes(width, screen.width());
  const std::vector<int> sy = SourceIndexes(height, screen.height());
  const auto& pal = screen.palette();
  uint8_t* p = out.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = screen.pixels().data() + static_cast<size_t>(sy[y]) * screen.width();
    for (int x = 0; x < width; ++x) {
      const Rgb c = pal[row[sx[x]]];
      *p++ = c.r;
      *p++ = c.g;
      *p++ = c.b;
      *p++ = 0xFF;
    }
  }
  return out;
}

// Works in bands of six rows. Each colour present in a band gets a mask with one byte per column,
// and the masks are then written over one another as separate passes.
std::string EncodeSixel(const Framebuffer& screen, int width, int height) {
  const std::vector<int> sx = SourceIndexes(width, screen.width());
  const std::vector<int> sy = SourceIndexes(height, screen.height());
  const int colours = screen.mode().colours;
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < colours; ++c) {
    Rgb p = screen.palette()[c];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(Percent(p.r)) + ";" +
           std::to_string(Percent(p.g)) + ";" + std::to_string(Percent(p.b));
  }
  // Maps a colour to its mask in the current band, -1 while unseen. `masks` keeps its buffers
  // between bands, so a mask is cleared when its colour first appears.
  std::array<int, 256> slot;
  std::vector<std::vector<uint8_t>> masks;
  std::vector<int> used;
  for (int band = 0; band < height; band += 6) {
    slot.fill(-1);
    used.clear();
    // The last band may be short: a height of 200 leaves two rows for it.
    for (int r = 0; r < 6 && band + r < height; ++r) {
      const uint8_t* row = screen.pixels().data() + static_cast<size_t>(sy[band + r]) * screen.width();
      for (int x = 0; x < width; ++x) {
        uint8_t c = row[sx[x]];
        if (slot[c] < 0) {
          slot[c] = static_cast<int>(used.size());
          used.push_back(c);
          if (masks.size() < used.size()) masks.emplace_back();
          masks[slot[c]].assign(width, 0);
        }
        // The top row is bit 0. A colour in rows 0 and 2 of a column gives 5, sent as 63 + 5 = 68,
        // 'D'.
        masks[slot[c]][x] |= static_cast<uint8_t>(1 << r);
      }
    }
    for (size_t u = 0; u < used.size(); ++u) {
      // '$' goes back to the start of the same band for the next colour; '-' below moves on to the
      // next band.
      if (u > 0) out += '$';
      out += '#' + std::to_string(used[u]);
      const std::vector<uint8_t>& m = masks[u];
      int run = 0;
      char last = 0;
      for (int x = 0; x < width; ++x) {
        char ch = static_cast<char>(63 + m[x]);
        if (run > 0 && ch != last) {
          AppendRun(out, run, last);
          run = 0;
        }
        last = ch;
        ++run;
      }
      if (last != 63) AppendRun(out, run, last);  // a blank tail needs no bytes
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string EncodeKitty(const Framebuffer& screen, int width, int height, int cols, int rows,
                        PngEncoder* encoder) {
  // Larger pictures are made smaller in proportion; the terminal enlarges
  // them to the cells.
  if (width > kKittyMaxWidth || height > kKittyMaxHeight) {
    // One factor for both sides keeps the shape: 5760 x 2160 gives min(0.5, 1) and becomes 2880 x
    // 1080. The floor of 1 keeps a very thin picture from losing a side.
    const double scale = std::min(double{kKittyMaxWidth} / width, double{kKittyMaxHeight} / height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
  }
  std::string png;
  if (!encoder->EncodeScaled(screen, width, height, &png).ok()) return "";
  // Must stay a multiple of 3, so that '=' padding can occur only in the last chunk.
  constexpr size_t kChunk = 3072;  // raw bytes per chunk: 4096 base64 characters
  std::string out;
  out.reserve(png.size() * 4 / 3 + png.size() / kChunk * 16 + 64);
  const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
  for (size_t at = 0; at < png.size(); at += kChunk) {
    const size_t n = std::min(kChunk, png.size() - at);
    out += "\x1b_G";
    // Format and cell size go with the first chunk only; later ones carry just `m`, where 1
    // announces more data and 0 ends the picture.
    if (at == 0)
      out += "a=T,f=100,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",q=2,";
    out += at + n < png.size() ? "m=1;" : "m=0;";
    AppendBase64(bytes + at, n, out);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace tabview
