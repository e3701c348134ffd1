/*
 * Checks the text layer from the font tables up to whole printed summaries. The font test looks at
 * raw glyph rows; the drawing tests compare framebuffer pixels with an expectation worked out bit
 * by bit from the same font; the last two read the recorded text cells back through TextRow to
 * follow wrapping and scrolling. The drawing tests repeat over several modes because cell size,
 * font and colour depend on the mode.
 */
#include "core/graphics_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/measurements.h"
#include "core/pc_font.h"
#include "core/summary.h"
#include "testing/fake_display.h"

namespace tabview {
namespace {

TEST(PcFontTest, EveryGlyphButTheBlankOnesHasPixels) {
  for (const PcFont* f : {&kFont8x8, &kFont8x14, &kFont8x16}) {
    for (int ch = 0; ch < 256; ++ch) {
      bool any = false;
      for (int r = 0; r < f->height; ++r) any = any || f->Row(static_cast<uint8_t>(ch), r) != 0;
      const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
      EXPECT_EQ(any, !blank) << "8x" << f->height << " glyph " << ch;
    }
    // Double lines are double: 0xCD has two separate horizontal strokes.
    int strokes = 0;
    // Counts the rows where a full-width stroke begins: the row is 0xFF and the one above is not.
    // A stroke two rows thick therefore counts once.
    for (int r = 0; r < f->height; ++r)
      strokes += f->Row(0xCD, r) == 0xFF && (r == 0 || f->Row(0xCD, r - 1) != 0xFF);
    EXPECT_EQ(strokes, 2) << "8x" << f->height;
  }
  // Compares addresses: the lookup must return the shared font objects, not equal copies.
  EXPECT_EQ(&FontForCellHeight(14), &kFont8x14);
  EXPECT_EQ(&FontForCellHeight(8), &kFont8x8);
  EXPECT_EQ(&FontForCellHeight(16), &kFont8x16);
}

TEST(GraphicsTextTest, GlyphsLandInTheirCellsInTheModesFont) {
  for (int16_t mode : {1, 3, 9, 12}) {
    SCOPED_TRACE(mode);
    Framebuffer fb(*FindScreenMode(mode));
    GraphicsTextOut out(fb);
    // Written apart from the "A", since a hex escape takes in every hex digit after it and "\x01A"
    // would be the single byte 0x1A.
    out.Write("\x01");
    out.Write("A");
    const ScreenMode& m = fb.mode();
    const PcFont& font = FontForCellHeight(m.cell_height);
    const uint8_t colour = DefaultTextColour(m);
    for (int r = 0; r < m.cell_height; ++r)
      for (int c = 0; c < m.cell_width; ++c) {
        // The "A" stands in the second cell, so its pixels start at cell_width; columns from 8 on
        // have no glyph bit and must be blank.
        const bool on = c < 8 && (font.Row('A', r) & (0x80 >> c));
        EXPECT_EQ(fb.At(m.cell_width + c, r), on ? colour : 0) << r << "," << c;
      }
    EXPECT_EQ(fb.CellAt(0, 0), (TextCell{0x01, colour}));
    EXPECT_EQ(fb.CellAt(1, 0), (TextCell{'A', colour}));
  }
}

// A glyph on a screen already drawn on: pixel for pixel the glyph's colour
// where its bit is set, elsewhere the background or, with none (-1), what
// was there; a cell wider than 8 gets the background in its last column;
// a glyph partly off the screen draws the part on it.
TEST(GraphicsTextTest, GlyphsOverWhatIsThere) {
  for (int16_t mode : {3, 12}) {
    for (int background : {-1, 0, 5}) {
      // 16 lies well inside and takes the fast path. At -3 the first three glyph columns fall off
      // the left edge, and on a screen 640 wide 636 leaves room for four columns.
      for (int x : {16, -3, 636}) {
        SCOPED_TRACE(testing::Message() << mode << " " << background << " " << x);
        Framebuffer fb(*FindScreenMode(mode));
        // The pattern uses only colours 1 to 3, while the glyph is drawn in 7 and the backgrounds
        // are 0 and 5, so a pixel wrongly changed or wrongly left alone always shows.
        for (int y = 0; y < fb.height(); ++y)
          for (int px = 0; px < fb.width(); ++px) fb.Set(px, y, static_cast<uint8_t>((px + y) % 3 + 1));
        const Framebuffer before = fb;
        const PcFont& font = FontForCellHeight(fb.mode().cell_height);
        const int cell_w = fb.mode().cell_width;
        DrawGlyph(fb, font, x, 10, 'g', 7, background);
        for (int y = 0; y < fb.height(); ++y)
          for (int px = 0; px < fb.width(); ++px) {
            const int r = y - 10, c = px - x;
            // Starts from the old pixel, which stays the expectation outside the cell and, with a
            // transparent background, wherever the glyph has no bit.
            uint8_t want = before.At(px, y);
            if (r >= 0 && r < font.height && c >= 0 && c < cell_w) {
              if (c < 8 && (font.Row('g', r) & (0x80 >> c))) want = 7;
              else if (background >= 0) want = static_cast<uint8_t>(background);
            }
            ASSERT_EQ(fb.At(px, y), want) << px << "," << y;
          }
      }
    }
  }
}

TEST(GraphicsTextTest, WrapsBeyondTheLastColumnAndScrollsAtTheBottom) {
  Framebuffer fb(*FindScreenMode(1));  // 40 x 25
  GraphicsTextOut out(fb);
  out.WriteLine(std::string(40, 'a'));  // exactly the width: one row
  out.WriteLine(std::string(41, 'b'));  // one more: two rows
  out.Write("c");
  EXPECT_EQ(TextRow(fb, 0), std::string(40, 'a'));
  EXPECT_EQ(TextRow(fb, 1), std::string(40, 'b'));
  EXPECT_EQ(TextRow(fb, 2), "b");
  EXPECT_EQ(TextRow(fb, 3), "c");
  EXPECT_EQ(out.row(), 3);
  out.EndLine();
  // These 21 lines fill rows 4 to 24, and only the end of the last one scrolls. Every row then
  // moves up by one, so "24" is found in row 23 and the cursor stays in row 24.
  for (int i = 4; i < 25; ++i) out.WriteLine(std::to_string(i));
  // The line end after row 24 scrolled the first row away, pixels with it.
  EXPECT_EQ(TextRow(fb, 0), std::string(40, 'b'));
  EXPECT_EQ(TextRow(fb, 23), "24");
  EXPECT_EQ(TextRow(fb, 24), "");
  EXPECT_EQ(out.row(), 24);
  // The last text row covers pixel rows 192 to 199, which the scroll must have cleared.
  for (int x = 0; x < 320; ++x)
    for (int y = 24 * 8; y < 200; ++y) ASSERT_EQ(fb.At(x, y), 0);
}

TEST(GraphicsTextTest, SummaryRowsOnFortyAndEightyColumns) {
  // Slot 0 of each series is a filler; the counts of 4 refer to slots 1 to 4. The peaks in the
  // expected text follow from the shortest time above zero: 1024 / 0.25 is 4,096 and 1024 / 1.026
  // is about 998.
  Measurements m;
  m.header_lines = {std::string(80, 'H'), std::string(80, ' '), "Third" + std::string(75, ' ')};
  m.compressed_times = {0.0f, 0.5f, 0.25f, 0.0f, 0.5f};
  m.compressed_count = 4;
  m.uncompressed_times = {0.0f, 1.026f, 1.08f, 1.026f, 1.134f};
  m.uncompressed_count = 4;
  m.jitter_span = 4000.0f;
  const SummaryFigures f = ComputeSummaryFigures(m);
  const std::string stats = "1K recs:   4   Compr: 4,096; 3,072.0;  38     un-cmp:   998;   961.8;   5";
  const std::string turn = " Line turnaround time:  40.0 msec or up to  230.4 chars at 14,400 baud";

  struct Case {
    int16_t mode;
    std::vector<std::string> rows;
  };
  // On 40 columns each 80-character header line takes two rows, even where its second half is
  // blank. The closing empty string is the row the cursor rests on after the last line end.
  const Case cases[] = {
      {12, {std::string(80, 'H'), "", "Third", stats, turn, ""}},
      {1, {std::string(40, 'H'), std::string(40, 'H'), "", "", "Third", "", stats.substr(0, 40),
           stats.substr(40), turn.substr(0, 40), turn.substr(40), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Framebuffer fb(*FindScreenMode(c.mode));
    GraphicsTextOut out(fb);
    PrintSummary(out, m, f);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      // Cutting a line at column 40 can leave blanks at the end, which are dropped here to match
      // what TextRow returns.
      std::string want = c.rows[r];
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(TextRow(fb, static_cast<int>(r)), want) << r;
    }
    EXPECT_EQ(out.row(), static_cast<int>(c.rows.size()) - 1);
    EXPECT_EQ(out.col(), 0);
  }
}

}  // namespace
}  // namespace tabview
