/*
 * Checks the formatter by exact string comparison, so blanks, signs and marks all count. Tables of
 * template, values and expected text feed one parameterized test, and a smaller table does the
 * same for plain float text. Separate tests cover plain integers and the printing wrapper, which
 * needs an output object to show where lines end.
 */
#include "core/number_template.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tabview {
namespace {

struct TemplateCase {
  const char* tmpl;
  // The C++ type of each value selects the variant alternative and with it the formatting branch,
  // so int16_t{...}, the f suffix and bare doubles are not interchangeable: 123456789.0f expects E
  // and 123456789.0 expects D.
  std::vector<TemplateValue> values;
  const char* expected;
};

// Names each case of a table by its row number.
constexpr auto ByIndex = [](const auto& info) { return "row" + std::to_string(info.index); };

// Adds no state of its own; each table below is instantiated on it under its own prefix.
class TemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateTest, PrintsExactly) {
  const TemplateCase& c = GetParam();
  EXPECT_EQ(FormatThroughTemplate(c.tmpl, c.values), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ViewerTemplates, TemplateTest,
    testing::Values(
        TemplateCase{"1K recs:####   Compr:##,###;##,###.#;####     ",
                     {int16_t{120}, 2133.333f, 1876.54f, 12.6f},
                     "1K recs: 120   Compr: 2,133; 1,876.5;  13     "},
        TemplateCase{"un-cmp:##,###;##,###.#;####", {1024.0f, 987.25f, 7.4f},
                     "un-cmp: 1,024;   987.3;   7"},
        TemplateCase{" Line turnaround time:####.# msec ", {12.34f},
                     " Line turnaround time:  12.3 msec "},
        TemplateCase{"or up to ####.# chars at 14,400 baud", {71.0784f},
                     "or up to   71.1 chars at 14,400 baud"},
        TemplateCase{"#####.##  \\ \\", {12.345, std::string("XYZW")}, "   12.35  XYZ"},
        TemplateCase{"#####.##  \\ \\", {-0.004, std::string("AB")}, "   -0.00  AB "}),
    ByIndex);

// The rows sit on the edges of the rules. 9999.96 becomes 10000.0 before its width is judged, so
// it overflows four positions by one. 12,345,678 takes 10 characters in 6 positions, an excess of
// 4, the largest still written whole. 0.25 is an exact half and goes up to 0.3, and 999.95 gains
// both a digit and a comma by rounding.
INSTANTIATE_TEST_SUITE_P(
    FieldRules, TemplateTest,
    testing::Values(
        // Overflow by 1 to 4 positions: "%" and the whole number.
        TemplateCase{"####", {int16_t{12345}}, "%12345"},
        TemplateCase{"##,###", {123456.0f}, "%123,456"},
        TemplateCase{"##,###", {-99999.0f}, "%-99,999"},
        TemplateCase{"####.#", {9999.96f}, "%10000.0"},
        TemplateCase{"##,###", {12345678.0f}, "%12,345,678"},
        // Overflow by 5 or more: exponent form, E for single, D for double.
        TemplateCase{"##,###", {123456789.0f}, "% 12346E+04"},
        TemplateCase{"##,###", {123456789.0}, "% 12346D+04"},
        TemplateCase{"##,###.#", {-123456789.0f}, "%-12345.7E+04"},
        // Zero, rounding and sign.
        TemplateCase{"####", {0.4f}, "   0"},
        TemplateCase{"####", {0.6f}, "   1"},
        TemplateCase{"####", {int16_t{-5}}, "  -5"},
        TemplateCase{"####", {-0.4f}, "  -0"},
        TemplateCase{"####.#", {0.04f}, "   0.0"},
        TemplateCase{"####.#", {0.25f}, "   0.3"},
        TemplateCase{"##,###.#", {12345.65f}, "12,345.7"},
        TemplateCase{"#.##", {-0.5}, "-.50"},
        TemplateCase{"#.##", {0.5}, "0.50"},
        TemplateCase{"##,###.#", {999.95}, " 1,000.0"},
        // Literal text, and a template used again when values remain.
        TemplateCase{"a#b", {int16_t{1}, int16_t{2}}, "a1ba2b"},
        TemplateCase{"x ## y", {}, "x "},
        TemplateCase{"no fields", {int16_t{1}}, "no fields"},
        TemplateCase{"14,400 #", {int16_t{7}}, "14,400 7"},
        TemplateCase{"\\   \\|", {std::string("toolong")}, "toolo|"}),
    ByIndex);

// Both precisions are needed because float and double values are tested for finiteness in separate
// branches of the formatter.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A value that is no number is too wide for any field: the overflow mark
// and its words, whatever the field's width, decimals or grouping; the
// fields around it keep their own form.
INSTANTIATE_TEST_SUITE_P(
    NonFiniteValues, TemplateTest,
    testing::Values(
        TemplateCase{"####.#", {kNaNf}, "%NaN"},
        TemplateCase{"####.#", {-kNaNf}, "%NaN"},
        TemplateCase{"####.#", {kInff}, "%Inf"},
        TemplateCase{"####.#", {-kInff}, "%-Inf"},
        TemplateCase{"#", {kInf}, "%Inf"},
        TemplateCase{"##,###,###.##", {-kInf}, "%-Inf"},
        TemplateCase{"##########", {kNaN}, "%NaN"},
        TemplateCase{"un-cmp:##,###;##,###.#;####", {kInff, kNaNf, 7.4f}, "un-cmp:%Inf;%NaN;   7"},
        TemplateCase{" Line turnaround time:####.# msec ", {-kInff}, " Line turnaround time:%-Inf msec "},
        TemplateCase{"#####.##  \\  \\", {kNaN, -kInff}, "%NaN  -Inf"},
        TemplateCase{"\\   \\|", {kInff}, " Inf |"}),
    ByIndex);

struct PlainCase {
  float value;
  const char* expected;
};

// Kept apart from the template fixture because its cases carry a bare float and involve no
// template.
class PlainFloatTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainFloatTest, Text) {
  EXPECT_EQ(PlainNumberText(GetParam().value), GetParam().expected);
}

// The limit is seven places on either side of the point. 1234567 stays plain, while 12345678 needs
// eight before the point and 0.01234567 eight after it, so both take an exponent. Floats near ten
// million are whole numbers, so 9999999.5f is already 10000000 when it arrives; its single digit
// is printed without a point.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainFloatTest,
    testing::Values(PlainCase{54.0f, " 54"}, PlainCase{1026.0f, " 1026"},
                    PlainCase{0.05f, " .05"}, PlainCase{12345678.0f, " 1.234568E+07"},
                    PlainCase{0.01234567f, " 1.234567E-02"}, PlainCase{0.0123f, " .0123"},
                    PlainCase{-2.5f, "-2.5"}, PlainCase{0.0f, " 0"},
                    PlainCase{1234567.0f, " 1234567"}, PlainCase{9999999.5f, " 1E+07"},
                    PlainCase{108.0f, " 108"}, PlainCase{0.108f * 1000.0f, " 108"},
                    PlainCase{kNaNf, " NaN"}, PlainCase{kInff, " Inf"}, PlainCase{-kInff, "-Inf"}),
    ByIndex);

// The last value is the one int16_t whose magnitude does not fit the type, so it shows that the
// negation is done as an int.
TEST(PlainIntegerTest, SignThenDigits) {
  EXPECT_EQ(PlainNumberText(int16_t{5}), " 5");
  EXPECT_EQ(PlainNumberText(int16_t{-12}), "-12");
  EXPECT_EQ(PlainNumberText(int16_t{0}), " 0");
  EXPECT_EQ(PlainNumberText(int16_t{-32768}), "-32768");
}

// The first call must leave the line open, so that the second 3 lands beside it and one line end
// follows both.
TEST(PrintThroughTemplateTest, EndsTheLineOnlyWhenAsked) {
  StringTextOut out;
  const std::vector<TemplateValue> v = {int16_t{3}};
  PrintThroughTemplate(out, "#", v, false);
  PrintThroughTemplate(out, "#", v, true);
  EXPECT_EQ(out.text(), "33\n");
}

}  // namespace
}  // namespace tabview
