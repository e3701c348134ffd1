#include "screens/terminal_render.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "display/pixel_pictures.h"
#include "display/symbol_layout.h"
#include "testkit/scratch.h"
#include "testing/test_screen.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

char* kEnv[] = {const_cast<char*>("TERM=xterm"), nullptr};

// The palette index nearest to each RGBA pixel.
std::vector<uint8_t> NearestIndexes(const std::vector<uint8_t>& rgba, const Framebuffer& fb) {
  std::vector<uint8_t> out(rgba.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    long best_d = -1;
    for (int c = 0; c < fb.mode().colours; ++c) {
      Rgb p = fb.palette()[c];
      long dr = rgba[i * 4] - p.r, dg = rgba[i * 4 + 1] - p.g, db = rgba[i * 4 + 2] - p.b;
      long d = dr * dr + dg * dg + db * db;
      if (best_d < 0 || d < best_d) { best_d = d; out[i] = static_cast<uint8_t>(c); }
    }
  }
  return out;
}

// Decodes the sixel picture in `out` with libsixel's decoder (ImageMagick
// converts its PNG to raw RGBA); empty on failure.
std::vector<uint8_t> DecodeSixel(const std::string& out, int& w, int& h) {
  size_t begin = out.find("\x1bP"), end = out.find("\x1b\\", begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  ScratchFolder dir;
  const std::string six = dir / "p.six", raw = dir / "p.rgba", png = dir / "p.png";
  dir.Write("p.six", out.substr(begin, end + 2 - begin));
  std::string cmd = "sixel2png -i " + six + " -o " + png + " && convert " + png +
                    " -format '%w %h' -write info:" + dir / "size" + " -depth 8 rgba:" + raw +
                    " 2>/dev/null";
  std::vector<uint8_t> pixels;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream(dir / "size") >> w >> h;
    std::ifstream in(raw, std::ios::binary);
    pixels.assign(std::istreambuf_iterator<char>(in), {});
  }
  return pixels;
}

std::string Base64Decode(std::string_view in) {
  std::string out;
  int bits = 0, acc = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    acc = ((acc << 6) | v) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// The kitty picture in `out`: its control keys of the first chunk and the
// decoded payload of all chunks.
std::string DecodeKitty(const std::string& out, std::string& keys) {
  std::string payload;
  size_t pos = 0;
  bool first = true;
  while ((pos = out.find("\x1b_G", pos)) != std::string::npos) {
    size_t end = out.find("\x1b\\", pos);
    std::string body = out.substr(pos + 3, end - pos - 3);
    pos = end;
    size_t semi = body.find(';');
    std::string control = body.substr(0, semi);
    if (control.find("a=") != std::string::npos && control.find("a=T") == std::string::npos)
      continue;  // not a transmission (the deletion of older pictures)
    if (first) keys = body.substr(0, semi);
    first = false;
    if (semi != std::string::npos) payload += Base64Decode(body.substr(semi + 1));
  }
  return payload;
}

struct PictureCase {
  int16_t mode;
  TerminalSize size;
  int want_w, want_h;  // picture size in pixels
};

// Terminals whose cells give the mode's 4:3 picture exactly or scaled.
const PictureCase kPictureCases[] = {
    {12, {80, 31, 640, 496}, 640, 480},    // 8x16 cells: pixel for pixel
    {9, {80, 31, 640, 496}, 640, 480},     // 640x350 stretched to 4:3
    {2, {100, 41, 1000, 820}, 1000, 760},  // 640x200 on 10x20 cells
};

TEST(TerminalRender, SixelDecodesToTheScreen) {
  TerminalRenderer r(kEnv);
  for (const PictureCase& c : kPictureCases) {
    Framebuffer fb(*FindScreenMode(c.mode));
    FillTestScreen(fb);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = DecodeSixel(r.Render(fb, TerminalKind::kSixel, c.size), w, h);
    ASSERT_FALSE(rgba.empty()) << "mode " << c.mode;
    ASSERT_EQ(w, c.want_w);
    ASSERT_EQ(h, c.want_h);
    // Sixel colours are whole percents: compare by nearest palette entry.
    std::vector<uint8_t> got = NearestIndexes(rgba, fb);
    std::vector<uint8_t> want = NearestIndexes(ScaledRgba(fb, w, h), fb);
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && diff++ == 0) first = i;
    EXPECT_EQ(diff, 0u) << "mode " << c.mode << ", first at x=" << first % w << " y=" << first / w
                        << ": " << int(got[first]) << " for " << int(want[first]);
  }
}

// The PNG picture `png` as RGBA; empty when libpng cannot read it.
std::vector<uint8_t> DecodePng(const std::string& png, int& w, int& h) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return {};
  img.format = PNG_FORMAT_RGBA;
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
  return rgba;
}

TEST(TerminalRender, KittyPictureIsAPngOfTheScreen) {
  TerminalRenderer r(kEnv);
  std::vector<PictureCase> cases(std::begin(kPictureCases), std::end(kPictureCases));
  cases.push_back({12, {384, 108, 3840, 2160}, 2850, 2140});  // a 4K screen, 10x20 cells
  cases.push_back({9, {512, 144, 7680, 4320}, 2877, 2160});   // 8K: taken down to the largest
  for (const PictureCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.want_w) + " px");
    Framebuffer fb(*FindScreenMode(c.mode));
    FillTestScreen(fb);
    const std::string out = r.Render(fb, TerminalKind::kKitty, c.size);
    std::string keys;
    const std::string png = DecodeKitty(out, keys);
    const CellArea area = PlacePicture(fb.mode(), c.size, TerminalKind::kKitty);
    EXPECT_EQ(keys, "a=T,f=100,c=" + std::to_string(area.cols) + ",r=" + std::to_string(area.rows) +
                        ",q=2,m=" + (png.size() > 3072 ? "1" : "0"))
        << keys;
    // Far less than the raw pixels: a screen over a slow remote shell.
    EXPECT_LE(out.size(), 64u * 1024u);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = DecodePng(png, w, h);
    ASSERT_FALSE(rgba.empty());
    ASSERT_EQ(w, c.want_w);
    ASSERT_EQ(h, c.want_h);
    // Each pixel the colour of the screen pixel nearest to it.
    size_t diff = 0, first = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        const Rgb want = fb.palette()[fb.At(x * fb.width() / w, y * fb.height() / h)];
        if ((rgba[i] != want.r || rgba[i + 1] != want.g || rgba[i + 2] != want.b ||
             rgba[i + 3] != 0xFF) && diff++ == 0)
          first = i / 4;
      }
    EXPECT_EQ(diff, 0u) << "first at x=" << first % w << " y=" << first / w;
  }
}

TEST(TerminalRender, ScaledRgbaRepeatsPixelsWithoutSmoothing) {
  Framebuffer fb(*FindScreenMode(2));  // 640x200, 2 colours
  for (int x = 0; x < 640; ++x) fb.Set(x, 1, 1);
  std::vector<uint8_t> rgba = ScaledRgba(fb, 640, 480);
  auto at = [&](int x, int y) { return rgba[(y * 640 + x) * 4]; };
  // Source row 1 covers output rows 3 and 4 (2.4 rows per source row).
  EXPECT_EQ(at(0, 2), 0);
  EXPECT_EQ(at(0, 3), 0xFF);
  EXPECT_EQ(at(639, 4), 0xFF);
  EXPECT_EQ(at(0, 5), 0);
}

TEST(TerminalRender, PicturePlaces) {
  struct Case { int16_t mode; TerminalSize size; TerminalKind kind; CellArea want; };
  const Case cases[] = {
      {12, {80, 30, 0, 0}, TerminalKind::kTrueColor, {0, 0, 80, 30}},
      {12, {200, 60, 0, 0}, TerminalKind::k256, {20, 0, 160, 60}},
      {12, {80, 24, 0, 0}, TerminalKind::k16, {0, 0, 80, 24}},        // text grid first
      {1, {80, 24, 0, 0}, TerminalKind::k16, {8, 0, 64, 24}},         // 40x25 grid fits
      {12, {80, 31, 640, 496}, TerminalKind::kSixel, {0, 0, 80, 30}},
      {12, {100, 50, 0, 0}, TerminalKind::kKitty, {0, 5, 100, 38}},   // 10x20 cells assumed
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlacePicture(*FindScreenMode(c.mode), c.size, c.kind), c.want)
        << c.size.cols << "x" << c.size.rows;
}

TEST(TerminalRender, PcColoursMapOneToOneToAnsiColours) {
  Framebuffer fb(*FindScreenMode(12));
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestAnsiColour(fb.palette()[i]), want[i]) << i;
}

TEST(TerminalRender, HalfBlocksShowEachColumnInItsOwnColour) {
  Framebuffer fb(*FindScreenMode(12));
  // Sixteen full-height stripes of 40 pixels, colours 0..15.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) fb.Set(x, y, static_cast<uint8_t>(x / 40));
  std::string out = RenderHalfBlocks16(fb, {0, 0, 80, 30});
  // Each stripe is 5 cells of blanks on its background colour.
  const char* bg[16] = {"40", "44", "42", "46", "41", "45", "43", "47",
                        "100", "104", "102", "106", "101", "105", "103", "107"};
  for (int i = 0; i < 16; ++i)
    EXPECT_NE(out.find(std::string(";") + bg[i] + "m     "), std::string::npos) << i;
}

TEST(SymbolLayout, PhrasesKeepTheirPlacesAndLettersStayTogether) {
  Framebuffer fb(*FindScreenMode(12));
  PrintTestText(fb, 10, 3, "ab cd", 14);
  PrintTestText(fb, 40, 3, "xyz", 12);  // two blanks or more: a phrase of its own
  SymbolLayout half = LayOutSymbols(fb, 40, 15);
  std::vector<PlacedChar> want = {
      {5, 1, "a", 14, 0}, {6, 1, "b", 14, 0}, {7, 1, " ", 14, 0}, {8, 1, "c", 14, 0},
      {9, 1, "d", 14, 0}};
  for (int col = 10; col < 20; ++col) want.push_back({col, 1, " ", 12, 0});  // blanks between
  want.insert(want.end(), {{20, 1, "x", 12, 0}, {21, 1, "y", 12, 0}, {22, 1, "z", 12, 0}});
  EXPECT_EQ(half.text, want);
  SymbolLayout twice = LayOutSymbols(fb, 160, 60);
  ASSERT_EQ(twice.text.size(), 7u);  // a wide grid needs no blanks: the picture is blank there
  EXPECT_EQ(twice.text[0].col, 20);
  EXPECT_EQ(twice.text[1].col, 21);
  EXPECT_EQ(twice.text[2].col, 23);  // one blank inside a phrase stays one
  EXPECT_EQ(twice.text[4].col, 50);  // a wide grid keeps the row blank for blank
  // No glyph pixel is left under the printed cells.
  for (int y = 48; y < 64; ++y)
    for (int x = 80; x < 120; ++x) EXPECT_EQ(half.pixels[y * 640 + x], 0);
}

TEST(SymbolLayout, LabelsAtPixelPositionsBecomeCharacters) {
  Framebuffer fb(*FindScreenMode(12));
  for (int y = 100; y < 300; ++y)
    for (int x = 100; x < 300; ++x) fb.Set(x, y, 2);  // a green column
  // "54" over the column, its glyph pixels in white; "Rate" upwards at the left.
  for (int y = 200; y < 216; ++y)
    for (int x = 120; x < 136; ++x)
      if ((x + y) % 3 == 0) fb.Set(x, y, 15);
  fb.AddLabel({120, 200, "54", 15, false});
  fb.AddLabel({20, 200, "Rate", 14, true});
  PrintTestText(fb, 15, 6, "X", 15);  // the text layer keeps its cell (15,6)
  SymbolLayout l = LayOutSymbols(fb, 80, 30);
  std::vector<PlacedChar> want = {
      {15, 6, "X", 15, 0},
      {3, 13, "a", 14, 0}, {3, 14, "R", 14, 0},  // "Rate" reads upwards from row 14
      {15, 13, "5", 15, 2}, {16, 13, "4", 15, 2},
      {3, 12, "t", 14, 0}, {3, 11, "e", 14, 0}};
  std::sort(want.begin(), want.end(), [](const PlacedChar& a, const PlacedChar& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  EXPECT_EQ(l.text, want);
  for (int y = 200; y < 216; ++y)
    for (int x = 120; x < 136; ++x) ASSERT_EQ(l.pixels[y * 640 + x], 2) << x << "," << y;
}

TEST(SymbolLayout, ALabelIsShownWholeOrLeftInThePicture) {
  Framebuffer fb(*FindScreenMode(12));
  // Two upright titles one above the other, each far longer than its
  // chart is high on a 30-row grid, and a tick figure beside them.
  const std::string title(17, 'T'), other(17, 'O');
  for (int y = 100; y < 236; ++y) fb.Set(20, y, 14);  // glyph pixels of the first
  fb.AddLabel({40, 150, "3500", 15, false});
  fb.AddLabel({16, 100, title, 14, true});
  fb.AddLabel({16, 250, other, 13, true});
  const SymbolLayout l = LayOutSymbols(fb, 80, 30);
  std::string shown;
  for (const PlacedChar& c : l.text) shown += std::string(c.glyph);
  EXPECT_NE(shown.find("3500"), std::string::npos) << "figures across go first";
  const bool first_whole = std::count(shown.begin(), shown.end(), 'T') == 17;
  const bool other_whole = std::count(shown.begin(), shown.end(), 'O') == 17;
  EXPECT_TRUE(std::count(shown.begin(), shown.end(), 'T') == 0 || first_whole);
  EXPECT_TRUE(std::count(shown.begin(), shown.end(), 'O') == 0 || other_whole);
  EXPECT_FALSE(first_whole && other_whole) << "they cannot both fit";
  if (!first_whole) {
    EXPECT_EQ(l.pixels[150 * 640 + 20], 14) << "left in the picture";
  }
}

TEST(SymbolLayout, TextRowsGetRowsOfTheirOwnWhileThereIsRoom) {
  struct Case { std::vector<bool> has; int grid; std::vector<int> want; };
  const Case cases[] = {
      {{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 8, {0, 1, 2, 3, 4, -1, -1, -1, -1, -1}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 4, {-1, -1, -1, -1, -1, -1, -1, -1, 2, 3}},
      {{1, 0, 0, 0, 0, 0, 0, 1, 1, 1}, 4, {0, -1, -1, -1, -1, -1, -1, 1, 2, 3}},
      {{1, 0, 1, 0}, 8, {0, -1, 4, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceTextRows(c.has, c.grid), c.want);
}

}  // namespace
}  // namespace tabview
