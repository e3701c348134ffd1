// The report's charts: inline SVG made as text, with axes that carry their
// units and ticks at "nice numbers" (1, 2 or 5 times a power of ten), and
// marks that each hold a <title> (a hover shows it).  No chart refers to
// anything outside the page: colours are classes of the page's own style
// (report_palette.h), text is text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linktest::svg {

// Ticks covering [low, high]: from a multiple of `step` at or below low to
// one at or above high, `step` 1, 2 or 5 times a power of ten chosen so
// that about `target` intervals result.  A range of no width is widened
// around its value (to [0, 1] at 0).
struct Ticks {
  double low = 0, high = 1, step = 1;
  std::vector<double> values;
};
Ticks NiceTicks(double low, double high, int target = 5);

// A tick's label: as many decimals as `step` needs, thousands grouped
// with ',' ("12,500", "0.25").
std::string TickLabel(double value, double step);

// `text` for an HTML or SVG text node or attribute: &, <, >, " escaped,
// and written so that the page holds no address: "://" and "http" (any
// case) never appear as such (a character of each is a character
// reference, which a reader sees the same).
std::string Escape(std::string_view text);

// A number for a coordinate: one decimal, no trailing ".0".
std::string Coord(double v);

// A linear map from values to pixels.
struct Scale {
  double v0 = 0, v1 = 1, p0 = 0, p1 = 1;
  double operator()(double v) const {
    return v1 == v0 ? p0 : p0 + (v - v0) * (p1 - p0) / (v1 - v0);
  }
};

// One point of a chart: its value(s) and what its hover says.
struct Point {
  double x = 0;  // strip charts: unused
  double y = 0;
  std::string title;
};

// A marked value of a strip chart's group ("median", "95th percentile").
struct Reference {
  std::string label;
  double value = 0;
};

// One column of a strip chart: an arm and its calls' values.
struct StripGroup {
  std::string name;
  int colour = 0;  // arm colour index (report_palette.h)
  std::vector<Point> points;
  std::vector<Reference> references;
};

// Values per group as dots spread across the group's band (each at the
// same place on every run), with a short line and a label at each
// reference; a group without a value says `empty` ("no measured call").
// The y axis starts at 0; its title carries the unit ("handshake (s)").
std::string StripChart(const std::vector<StripGroup>& groups, const std::string& axis_title,
                       const std::string& empty = "no value");

// One segment of a stacked column.
struct Segment {
  int category = 0;  // index into the categories
  int count = 0;
  std::string title;
};
struct Column {
  std::string name;
  std::vector<Segment> segments;  // bottom first
};
struct Category {
  std::string name;
  std::string css_class;  // the page's fill class for it
};

// Columns of counts stacked per category, with a legend of the categories
// that occur; each segment shows its count when there is room.
std::string StackedColumns(const std::vector<Column>& columns,
                           const std::vector<Category>& categories,
                           const std::string& axis_title);

// A series of points (a scatter) or of lines, in one colour.
struct Series {
  std::string name;
  int colour = 0;
  std::vector<Point> points;
  std::string title;  // a line's hover (lines only)
};

// Dots at (x, y), each series in its colour; both axes from 0 unless the
// values go below it.
std::string Scatter(const std::vector<Series>& series, const std::string& x_title,
                    const std::string& y_title);

// One line per series through its points in order, each with its title,
// over x values that are whole numbers (record numbers); a dot at each
// point when a line has few.
std::string Lines(const std::vector<Series>& series, const std::string& x_title,
                  const std::string& y_title);

}  // namespace linktest::svg
