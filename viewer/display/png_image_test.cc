/*
 * Encodes framebuffers and reads the PNG bytes back through libpng, so that an independent reader
 * judges the encoder. Decode turns the bytes into size, header fields and palette indices; the
 * first test checks these against a table of modes and the framebuffer's rows, the second compares
 * a reused PngEncoder with fresh encodings byte for byte. A picture libpng rejects comes back
 * without pixels, which the size checks then catch.
 */
#include "display/png_image.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/screen_mode.h"

namespace tabview {
namespace {

struct Decoded {
  int width = 0, height = 0, colour_type = 0, bit_depth = 0, palette = 0;
  std::vector<uint8_t> pixels;  // one index per pixel
};

Decoded Decode(const std::string& png) {
  Decoded d;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return d;
  d.width = img.width;
  d.height = img.height;
  d.palette = img.colormap_entries;
  // Set before the two sizes below, which are computed from it: a colour-map format takes one byte
  // per pixel.
  img.format = PNG_FORMAT_RGB_COLORMAP;
  d.pixels.resize(PNG_IMAGE_SIZE(img));
  std::vector<uint8_t> map(PNG_IMAGE_COLORMAP_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, d.pixels.data(), 0, map.data())) d.pixels.clear();
  // Straight from the file: 8 signature bytes, 8 of chunk length and type, and 4 each of width and
  // height put the bit depth at byte 24.
  d.colour_type = png[25];
  d.bit_depth = png[24];
  return d;
}

TEST(PngImageTest, PicturesHaveTheFourToThreeShapeAndThePalette) {
  struct Case {
    int16_t mode;
    int width, height, colours;
  };
  const Case cases[] = {
      {1, 320, 240, 4}, {2, 640, 480, 2},  {3, 720, 540, 2},   {4, 640, 480, 2},
      {7, 320, 240, 16}, {9, 640, 480, 16}, {10, 640, 480, 4}, {12, 640, 480, 16},
      {13, 320, 240, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Framebuffer fb(*FindScreenMode(c.mode));
    // Each screen row y holds colour (y % colours): rows of the picture
    // must show screen rows in order, each repeated once or twice.
    for (int y = 0; y < fb.height(); ++y)
      for (int x = 0; x < fb.width(); ++x) fb.Set(x, y, static_cast<uint8_t>(y % fb.mode().colours));
    std::string png;
    ASSERT_TRUE(EncodePng(fb, &png).ok());
    const Decoded d = Decode(png);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.colour_type, 3);
    EXPECT_EQ(d.bit_depth, 8);
    EXPECT_EQ(d.palette, c.colours);
    ASSERT_EQ(static_cast<int>(d.pixels.size()), c.width * c.height);
    int screen_row = 0, repeats = 0;
    for (int y = 0; y < d.height; ++y) {
      // With 200 screen rows shown in 240, y = 0 and 1 give row 0 and y = 2 gives row 1.
      const int shown = y * fb.height() / d.height;
      EXPECT_EQ(d.pixels[y * d.width], shown % c.colours) << y;
      if (shown == screen_row) {
        ++repeats;
      } else {
        EXPECT_EQ(shown, screen_row + 1);
        EXPECT_LE(repeats, (d.height + fb.height() - 1) / fb.height());
        screen_row = shown;
        repeats = 1;
      }
    }
    // As rows advance by one above, ending on the last means none was left out.
    EXPECT_EQ(screen_row, fb.height() - 1);
  }
}

// One encoder for pictures of changing sizes and contents gives the bytes
// a fresh encoding gives each.
TEST(PngImageTest, AnEncoderKeptBetweenPicturesGivesTheSameBytes) {
  PngEncoder encoder;
  // Mode 12 returns after smaller pictures, so the kept memory has to both shrink and grow.
  const int16_t modes[] = {12, 13, 3, 1, 12, 9};
  for (size_t k = 0; k < std::size(modes); ++k) {
    SCOPED_TRACE(modes[k]);
    Framebuffer fb(*FindScreenMode(modes[k]));
    for (int y = 0; y < fb.height(); ++y)
      for (int x = 0; x < fb.width(); ++x)
        fb.Set(x, y, static_cast<uint8_t>((x / (3 + static_cast<int>(k)) + y * y) % fb.mode().colours));
    std::string kept, fresh;
    ASSERT_TRUE(encoder.Encode(fb, &kept).ok());
    ASSERT_TRUE(EncodePng(fb, &fresh).ok());
    EXPECT_EQ(kept, fresh);
    EXPECT_EQ(Decode(kept).pixels.size(), static_cast<size_t>(fb.width() * DisplayHeightFor(fb.mode())));
  }
}

}  // namespace
}  // namespace tabview
