/*
 * Builds each chart as one string of SVG, appended piece by piece from back to front. A chart
 * first finds the range of its values, rounds it to ticks with NiceTicks, and makes Scale objects
 * that map values to pixels; the axes and marks are then placed through those scales. Numbers for
 * positions go through Coord and caller text through Escape. There is no shared mutable state, so
 * the functions can be called in any order, but within a chart the ticks must exist before the
 * scale, and the scale before YAxis.
 */
#include "report_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace linktest::svg {
namespace {

constexpr double kWidth = 720;
constexpr double kHeight = 300;
constexpr double kLeft = 70, kRight = 16, kTop = 14, kBottom = 46;

// 1, 2 or 5 times a power of ten, the nearest at or above `x` (> 0).
double NiceStep(double x) {
  // The value is split into a power of ten and a factor from 1 up to 10, and the factor is rounded
  // up: 2.6 becomes 5, and 1960 is 1.96 * 1000, so 2000. The 1e-9 keeps a factor that rounding has
  // left just above 2 from jumping to 5. Zero has no logarithm, hence the precondition.
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / power;
  const double nice = f <= 1.0 + 1e-9 ? 1 : f <= 2.0 + 1e-9 ? 2 : f <= 5.0 + 1e-9 ? 5 : 10;
  return nice * power;
}

// Leaves the svg element open; each chart appends the closing tag itself. With a viewBox and no
// fixed width or height, the drawing scales with the page.
std::string Open(double width, double height, std::string_view label) {
  return "<svg viewBox=\"0 0 " + Coord(width) + " " + Coord(height) + "\" role=\"img\" aria-label=\"" +
         Escape(label) + "\">";
}

// The plot's area and its two scales.
struct Plot {
  // SVG y grows downwards, so top is the smaller number. The charts build y with bottom as the
  // pixel for the lowest tick and top for the highest.
  double left = kLeft, right = kWidth - kRight, top = kTop, bottom = kHeight - kBottom;
  Ticks yt;
  Scale y;
};

// The y axis with its grid, ticks and title; the bottom line.
std::string YAxis(const Plot& p, const std::string& title) {
  std::string out = "<g class=\"axis\">";
  for (double v : p.yt.values) {
    const std::string py = Coord(p.y(v));
    out += "<line class=\"grid\" x1=\"" + Coord(p.left) + "\" x2=\"" + Coord(p.right) + "\" y1=\"" +
           py + "\" y2=\"" + py + "\"/>";
    // The y of an SVG text is its baseline; 4 pixels lower puts the digits' middle near the grid
    // line.
    out += "<text x=\"" + Coord(p.left - 6) + "\" y=\"" + Coord(p.y(v) + 4) +
           "\" text-anchor=\"end\">" + TickLabel(v, p.yt.step) + "</text>";
  }
  out += "<line x1=\"" + Coord(p.left) + "\" x2=\"" + Coord(p.left) + "\" y1=\"" + Coord(p.top) +
         "\" y2=\"" + Coord(p.bottom) + "\"/>";
  out += "<line x1=\"" + Coord(p.left) + "\" x2=\"" + Coord(p.right) + "\" y1=\"" +
         Coord(p.bottom) + "\" y2=\"" + Coord(p.bottom) + "\"/>";
  const double mid = (p.top + p.bottom) / 2;
  out += "<text class=\"title\" transform=\"translate(14 " + Coord(mid) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escape(title) + "</text>";
  return out + "</g>";
}

// The x axis's ticks and title for a value axis.
std::string XAxis(const Plot& p, const Ticks& xt, const Scale& x, const std::string& title) {
  std::string out = "<g class=\"axis\">";
  for (double v : xt.values) {
    const std::string px = Coord(x(v));
    out += "<line x1=\"" + px + "\" x2=\"" + px + "\" y1=\"" + Coord(p.bottom) + "\" y2=\"" +
           Coord(p.bottom + 5) + "\"/>";
    out += "<text x=\"" + px + "\" y=\"" + Coord(p.bottom + 18) + "\" text-anchor=\"middle\">" +
           TickLabel(v, xt.step) + "</text>";
  }
  out += "<text class=\"title\" x=\"" + Coord((p.left + p.right) / 2) + "\" y=\"" +
         Coord(kHeight - 6) + "\" text-anchor=\"middle\">" + Escape(title) + "</text>";
  return out + "</g>";
}

// The colour index goes straight into the class name, so it must already be one the page's style
// defines. The kind is a class too: "m" for a chart's marks, "d" for the extra dots on lines.
std::string Dot(double x, double y, int colour, const std::string& title, const char* kind) {
  return "<circle class=\"" + std::string(kind) + " a" + std::to_string(colour) + "\" cx=\"" +
         Coord(x) + "\" cy=\"" + Coord(y) + "\" r=\"3\"><title>" + Escape(title) +
         "</title></circle>";
}

// Lowest and highest of every point's x or y, 0 included.
void Extent(const std::vector<Series>& series, bool of_x, double* lo, double* hi) {
  *lo = 0;
  *hi = 0;
  // With no points both ends stay 0, which NiceTicks then widens to 0 to 1, so an empty chart
  // still has axes.
  for (const Series& s : series)
    for (const Point& p : s.points) {
      *lo = std::min(*lo, of_x ? p.x : p.y);
      *hi = std::max(*hi, of_x ? p.x : p.y);
    }
}

}  // namespace

Ticks NiceTicks(double low, double high, int target) {
  // Written as a negation so that a reversed range or a NaN lands here too. A single value of 5
  // becomes 4.5 to 5.5; high is set first because it needs the low that was passed in.
  if (!(high > low)) {
    const double width = low == 0 ? 1 : std::fabs(low) * 0.1;
    high = low + width;
    if (low != 0) low -= width;
  }
  Ticks t;
  t.step = NiceStep((high - low) / std::max(target, 1));
  // The tolerance keeps an end that is already a tick from gaining an extra interval: 100 / 20
  // must stay 5 even if the division comes out a hair above it.
  t.low = std::floor(low / t.step + 1e-9) * t.step;
  t.high = std::ceil(high / t.step - 1e-9) * t.step;
  const int n = static_cast<int>(std::lround((t.high - t.low) / t.step));
  for (int i = 0; i <= n; ++i) {
    // Each tick is computed from its index, not by repeated adding, so rounding errors do not
    // build up along the axis.
    const double v = t.low + i * t.step;
    // A tick that should be zero can come out as a tiny residue; it is set to exactly 0.
    t.values.push_back(std::fabs(v) < t.step * 1e-9 ? 0.0 : v);
  }
  return t;
}

std::string TickLabel(double value, double step) {
  int decimals = 0;
  // Counts how often the step must be multiplied by ten to reach 1: 0.05, 0.5, 5 gives two
  // decimals, and 2500 gives none. The limit of 9 also ends the loop for a step of 0.
  for (double s = step; s < 1 - 1e-9 && decimals < 9; s *= 10) ++decimals;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  std::string digits = text;
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: in 12500 that is at index 2,
    // before "500".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  if (point != std::string::npos) grouped += digits.substr(point);
  // The sign is decided after rounding, so a tiny negative value that prints as zeros gets no
  // minus.
  const bool negative = value < 0 && grouped.find_first_not_of("0.,") != std::string::npos;
  return (negative ? "-" : "") + grouped;
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Reads ahead without passing the end: beyond the text it yields a zero character, which
    // matches none of the patterns.
    const auto next = [&](size_t k) { return i + k < text.size() ? text[i + k] : '\0'; };
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == ':' && next(1) == '/' && next(2) == '/') {
      // Only the colon is replaced; the two slashes are copied by the next two rounds. In the same
      // way "http" loses just its first letter to a reference, and the case of that letter is
      // kept.
      out += "&#58;";
    } else if ((c == 'h' || c == 'H') && (next(1) == 't' || next(1) == 'T') &&
               (next(2) == 't' || next(2) == 'T') && (next(3) == 'p' || next(3) == 'P')) {
      out += c == 'h' ? "&#104;" : "&#72;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Coord(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  // A value such as -0.04 prints as "-0.0" and is cut to "-0", which is written as plain 0.
  if (s == "-0") s = "0";
  return s;
}

std::string StripChart(const std::vector<StripGroup>& groups, const std::string& axis_title,
                       const std::string& empty) {
  double high = 0;
  for (const StripGroup& g : groups) {
    // References count towards the top of the axis as well, so a marked value above every dot
    // still lies inside the plot.
    for (const Point& p : g.points) high = std::max(high, p.y);
    for (const Reference& r : g.references) high = std::max(high, r.value);
  }
  Plot p;
  p.yt = NiceTicks(0, high);
  p.y = Scale{p.yt.low, p.yt.high, p.bottom, p.top};
  std::string out = Open(kWidth, kHeight, axis_title) + YAxis(p, axis_title);
  const double band = (p.right - p.left) / std::max<size_t>(groups.size(), 1);
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    const StripGroup& g = groups[gi];
    const double x0 = p.left + band * gi;
    const double centre = x0 + band * 0.38;
    const double spread = band * 0.5;
    out += "<text x=\"" + Coord(x0 + band / 2) + "\" y=\"" + Coord(p.bottom + 18) +
           "\" text-anchor=\"middle\">" + Escape(g.name) + "</text>";
    if (g.points.empty()) {
      out += "<text class=\"note\" x=\"" + Coord(x0 + band / 2) + "\" y=\"" +
             Coord(p.bottom - 8) + "\" text-anchor=\"middle\">" + Escape(empty) + "</text>";
    }
    // The marks' lines first: the dots stay on top of them.
    double last_label_y = 1e9;
    for (const Reference& r : g.references) {
      const double y = p.y(r.value);
      out += "<line class=\"ref\" x1=\"" + Coord(centre - spread * 0.6) + "\" x2=\"" +
             Coord(centre + spread * 0.6) + "\" y1=\"" + Coord(y) + "\" y2=\"" + Coord(y) +
             "\"><title>" + Escape(g.name + ": " + r.label + " " + TickLabel(r.value, 0.1)) +
             "</title></line>";
      double label_y = y + 4;
      // A label within 12 pixels of the one before it moves to 12 above that one: positions 104
      // and 99 become 104 and 92. The starting value of 1e9 is far from any pixel, so the first
      // label stays put. The line itself does not move.
      if (std::fabs(label_y - last_label_y) < 12) label_y = last_label_y - 12;
      last_label_y = label_y;
      out += "<text class=\"ref\" x=\"" + Coord(centre + spread * 0.6 + 3) + "\" y=\"" +
             Coord(label_y) + "\">" + Escape(r.label) + "</text>";
    }
    out += "<g>";
    for (size_t i = 0; i < g.points.size(); ++i) {
      // The same spread on every run: the golden ratio's multiples.
      const double offset = std::fmod(static_cast<double>(i) * 0.6180339887, 1.0) - 0.5;
      out += Dot(centre + offset * spread, p.y(g.points[i].y), g.colour, g.points[i].title, "m");
    }
    out += "</g>";
  }
  return out + "</svg>";
}

std::string StackedColumns(const std::vector<Column>& columns,
                           const std::vector<Category>& categories,
                           const std::string& axis_title) {
  int high = 0;
  std::vector<bool> used(categories.size(), false);
  for (const Column& c : columns) {
    int total = 0;
    for (const Segment& s : c.segments) {
      total += s.count;
      // A category index outside the list is left out of the legend, but its count still adds to
      // the column's height.
      if (s.category >= 0 && s.category < static_cast<int>(used.size())) used[s.category] = true;
    }
    high = std::max(high, total);
  }
  Plot p;
  // Frees the right side for the legend. It has to come before YAxis and the band width, which
  // both read it.
  p.right = kWidth - 170;
  p.yt = NiceTicks(0, high);
  // Counts are whole, so ticks between them are avoided. A highest total of 2 first gives a step
  // of 0.5; asking for one interval instead gives ticks at 0 and 2. The lower bound of 1 covers
  // columns with nothing in them.
  if (p.yt.step < 1) p.yt = NiceTicks(0, std::max(high, 1), 1);
  p.y = Scale{p.yt.low, p.yt.high, p.bottom, p.top};
  std::string out = Open(kWidth, kHeight, axis_title) + YAxis(p, axis_title);
  const double band = (p.right - p.left) / std::max<size_t>(columns.size(), 1);
  for (size_t ci = 0; ci < columns.size(); ++ci) {
    const Column& c = columns[ci];
    const double x = p.left + band * ci + band * 0.2;
    const double w = band * 0.6;
    out += "<text x=\"" + Coord(x + w / 2) + "\" y=\"" + Coord(p.bottom + 18) +
           "\" text-anchor=\"middle\">" + Escape(c.name) + "</text><g>";
    int below = 0;
    for (const Segment& s : c.segments) {
      if (s.count <= 0) continue;
      // The segment reaches from the sum of those under it to that sum plus its own count. The
      // larger value has the smaller y, so y1 - y0 is the height.
      const double y1 = p.y(below), y0 = p.y(below + s.count);
      // The two branches differ in kind, so the result is a temporary string, which the const
      // reference keeps alive to the end of the round.
      const std::string& css =
          s.category >= 0 && s.category < static_cast<int>(categories.size())
              ? categories[s.category].css_class
              : std::string("o-other");
      out += "<rect class=\"seg " + css + "\" data-n=\"" + std::to_string(s.count) + "\" x=\"" +
             Coord(x) + "\" y=\"" + Coord(y0) + "\" width=\"" + Coord(w) + "\" height=\"" +
             Coord(y1 - y0) + "\"><title>" + Escape(s.title) + "</title></rect>";
      if (y1 - y0 >= 14) {
        out += "<text class=\"count\" x=\"" + Coord(x + w / 2) + "\" y=\"" +
               Coord((y0 + y1) / 2 + 4) + "\" text-anchor=\"middle\">" +
               std::to_string(s.count) + "</text>";
      }
      below += s.count;
    }
    out += "</g>";
  }
  double ly = p.top + 4;
  for (size_t k = 0; k < categories.size(); ++k) {
    // The row position advances only for categories that are shown, so the legend has no gaps.
    if (!used[k]) continue;
    out += "<rect class=\"" + categories[k].css_class + "\" x=\"" + Coord(p.right + 20) +
           "\" y=\"" + Coord(ly) + "\" width=\"12\" height=\"12\"/>";
    out += "<text x=\"" + Coord(p.right + 38) + "\" y=\"" + Coord(ly + 10) + "\">" +
           Escape(categories[k].name) + "</text>";
    ly += 17;
  }
  return out + "</svg>";
}

namespace {

// The plot of `series` with its y axis scaled to their values; their x
// values' range in `xlo` and `xhi`.
Plot PlotOf(const std::vector<Series>& series, double* xlo, double* xhi) {
  double ylo, yhi;
  // The x range is handed back without rounding because Scatter and Lines choose their ticks
  // differently.
  Extent(series, true, xlo, xhi);
  Extent(series, false, &ylo, &yhi);
  Plot p;
  p.yt = NiceTicks(ylo, yhi);
  p.y = Scale{p.yt.low, p.yt.high, p.bottom, p.top};
  return p;
}

}  // namespace

std::string Scatter(const std::vector<Series>& series, const std::string& x_title,
                    const std::string& y_title) {
  double xlo, xhi;
  const Plot p = PlotOf(series, &xlo, &xhi);
  const Ticks xt = NiceTicks(xlo, xhi, 10);
  const Scale x{xt.low, xt.high, p.left, p.right};
  std::string out = Open(kWidth, kHeight, y_title) + YAxis(p, y_title) + XAxis(p, xt, x, x_title);
  for (const Series& s : series) {
    out += "<g>";
    for (const Point& pt : s.points) out += Dot(x(pt.x), p.y(pt.y), s.colour, pt.title, "m");
    out += "</g>";
  }
  return out + "</svg>";
}

std::string Lines(const std::vector<Series>& series, const std::string& x_title,
                  const std::string& y_title) {
  double xlo, xhi;
  const Plot p = PlotOf(series, &xlo, &xhi);
  // Record numbers start at 1, and an end of at least 2 keeps the range from having no width. As
  // with counts, a step below 1 is replaced by a single interval.
  Ticks xt = NiceTicks(1, std::max(xhi, 2.0), 8);
  if (xt.step < 1) xt = NiceTicks(1, std::max(xhi, 2.0), 1);
  // With 32 records the step is 5 and the ticks start at 0. Only that tick's entry is dropped: the
  // scale still begins at 0, so the others keep their places.
  if (xt.low < 1) xt.values.erase(xt.values.begin());  // no record 0
  const Scale x{std::min(1.0, xt.low), xt.high, p.left, p.right};
  std::string out = Open(kWidth, kHeight, y_title) + YAxis(p, y_title) + XAxis(p, xt, x, x_title);
  size_t dots = 0;
  for (const Series& s : series) dots += s.points.size();
  for (const Series& s : series) {
    std::string points;
    for (const Point& pt : s.points) {
      if (!points.empty()) points.push_back(' ');
      // Whole pixels: a line of many points stays small.
      points += Coord(std::round(x(pt.x))) + "," + Coord(std::round(p.y(pt.y)));
    }
    out += "<g><polyline class=\"m l a" + std::to_string(s.colour) + "\" points=\"" + points +
           "\"><title>" + Escape(s.title) + "</title></polyline>";
    // The limit is on the points of all the series together: above 400, no line in the chart gets
    // dots, which keeps the page small.
    if (dots <= 400) {
      for (const Point& pt : s.points) out += Dot(x(pt.x), p.y(pt.y), s.colour, pt.title, "d");
    }
    out += "</g>";
  }
  return out + "</svg>";
}

}  // namespace linktest::svg
