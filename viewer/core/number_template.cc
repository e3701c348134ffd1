/*
 * Renders values through a template in two passes: the template is first split into fields, then
 * the values are walked in order, each one formatted for its field and followed by the literal
 * text up to the next field. Numbers are turned into decimal digits and rounded to the field's
 * decimals before their width is judged, because rounding can add a digit. The result is padded,
 * marked with "%" or handed to the exponent form, depending on how far the integer part overruns
 * its positions. Plain number text is a separate path, also used when a number lands in a text
 * field.
 */
#include "core/number_template.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/decimal_digits.h"

namespace tabview {
namespace {

struct Field {
  bool numeric = true;
  size_t begin = 0, end = 0;  // template characters [begin, end)
  // Commas count as positions, so "##,###" has 6 and holds five digits with their comma.
  int positions = 0;          // numeric: characters before the point
  bool grouping = false;
  bool has_point = false;
  int decimals = 0;
  int width() const { return static_cast<int>(end - begin); }
};

// Finds the fields of a template, left to right.
std::vector<Field> ParseFields(std::string_view t) {
  std::vector<Field> fields;
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '#') {
      Field f;
      f.begin = i;
      while (i < t.size() && (t[i] == '#' || t[i] == ',')) {
        if (t[i] == ',') f.grouping = true;
        ++f.positions;
        ++i;
      }
      // The point joins the field only when a "#" follows it; in "## ." or "##." it stays literal
      // text.
      if (i + 1 < t.size() && t[i] == '.' && t[i + 1] == '#') {
        f.has_point = true;
        ++i;
        while (i < t.size() && t[i] == '#') {
          ++f.decimals;
          ++i;
        }
      }
      f.end = i;
      fields.push_back(f);
    } else if (t[i] == '\\') {
      size_t j = i + 1;
      while (j < t.size() && t[j] == ' ') ++j;
      if (j < t.size() && t[j] == '\\') {
        Field f;
        f.numeric = false;
        f.begin = i;
        f.end = j + 1;
        fields.push_back(f);
        i = j + 1;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return fields;
}

std::string Grouped(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes before a digit when a multiple of three digits remains: in 12345 that is at i =
    // 2, giving 12,345.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string ExponentForm(DecimalDigits d, const Field& f, char letter) {
  // One position is given up to the sign. With "##,###", lead is 5, so 123456789 rounds to 12346;
  // its top digit has power 8, and 8 - 4 gives "% 12346E+04".
  const int lead = f.positions > 1 ? f.positions - 1 : 1;
  RoundToSignificant(d, lead + f.decimals);
  std::string out = "%";
  out.push_back(d.negative ? '-' : ' ');
  // Read after the rounding, since a carry can raise the exponent.
  const int top = d.exponent;
  for (int k = 0; k < lead; ++k) out.push_back(DigitAt(d, top - k));
  if (f.has_point) {
    out.push_back('.');
    for (int k = 0; k < f.decimals; ++k) out.push_back(DigitAt(d, top - lead - k));
  }
  const int power = d.is_zero() ? 0 : top - (lead - 1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "%c%c%02d", letter, power < 0 ? '-' : '+',
                power < 0 ? -power : power);
  return out + exp;
}

std::string FormatNumber(const DecimalDigits& value, const Field& f, char letter) {
  // Only the copy is rounded; the exponent form gets the unrounded value, so its digits are not
  // rounded twice.
  DecimalDigits d = value;
  RoundToPlaces(d, f.decimals);
  std::string int_digits;
  if (!d.is_zero())
    for (int p = d.exponent; p >= 0; --p) int_digits.push_back(DigitAt(d, p));
  // Caps the digits written out in full, even when a very wide field would hold them.
  if (static_cast<int>(int_digits.size()) + f.decimals > 64)
    return ExponentForm(value, f, letter);

  std::string body = f.grouping ? Grouped(int_digits) : int_digits;
  // The leading zero needs a free position beside the sign: in "#.##", 0.5 gives "0.50" but -0.5
  // gives "-.50".
  if (body.empty() && f.positions - (d.negative ? 1 : 0) >= 1) body = "0";
  const std::string int_part = (d.negative ? "-" : "") + body;
  std::string fraction;
  if (f.has_point) {
    fraction.push_back('.');
    for (int p = -1; p >= -f.decimals; --p) fraction.push_back(DigitAt(d, p));
  }
  // Sign and commas count towards the width, decimals do not. In "##,###", -99,999 has an excess
  // of 1 and 123,456,789 an excess of 5.
  const int excess = static_cast<int>(int_part.size()) - f.positions;
  if (excess >= 5) return ExponentForm(value, f, letter);
  if (excess >= 1) return "%" + int_part + fraction;
  // Here excess is zero or negative, so its negation is a valid count of blanks.
  return std::string(-excess, ' ') + int_part + fraction;
}

// The words for a value that is no number: "NaN", "Inf" or "-Inf" (a NaN
// has no sign worth showing).
std::string NonFiniteWords(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-Inf" : "Inf";
}

// A value that is no number never fits a numeric field: the overflow form,
// the overflow mark followed by its words, without blanks or decimals.
std::string FormatNonFinite(double x) { return "%" + NonFiniteWords(x); }

// Resizing both pads on the right and cuts: "XYZW" in a field of 3 becomes "XYZ".
std::string FormatText(std::string text, const Field& f) {
  text.resize(f.width(), ' ');
  return text;
}

std::string FormatValue(const TemplateValue& v, const Field& f) {
  if (!f.numeric) {
    if (auto* s = std::get_if<std::string>(&v)) return FormatText(*s, f);
    if (auto* i = std::get_if<int16_t>(&v)) return FormatText(PlainNumberText(*i), f);
    if (auto* x = std::get_if<float>(&v)) return FormatText(PlainNumberText(*x), f);
    // A double is narrowed to float here, so a text field shows at most seven significant digits
    // of it.
    return FormatText(PlainNumberText(static_cast<float>(std::get<double>(v))), f);
  }
  if (auto* i = std::get_if<int16_t>(&v)) return FormatNumber(DigitsOf(int64_t{*i}), f, 'E');
  if (auto* x = std::get_if<float>(&v))
    return std::isfinite(*x) ? FormatNumber(DigitsOf(double{*x}), f, 'E') : FormatNonFinite(*x);
  if (auto* x = std::get_if<double>(&v))
    return std::isfinite(*x) ? FormatNumber(DigitsOf(*x), f, 'D') : FormatNonFinite(*x);
  std::string s = std::get<std::string>(v);
  // Text in a numeric field is right-aligned and never cut. The test also keeps the unsigned
  // subtraction from wrapping around when the text is longer than the field.
  if (static_cast<int>(s.size()) < f.width()) s.insert(0, f.width() - s.size(), ' ');
  return s;
}

}  // namespace

std::string FormatThroughTemplate(std::string_view tmpl,
                                  std::span<const TemplateValue> values) {
  const std::vector<Field> fields = ParseFields(tmpl);
  // Besides returning the text once, this keeps the modulo below from dividing by zero.
  if (fields.empty()) return std::string(tmpl);
  std::string out(tmpl.substr(0, fields[0].begin));
  for (size_t k = 0; k < values.size(); ++k) {
    const size_t fi = k % fields.size();
    if (fi == 0 && k > 0) out.append(tmpl.substr(0, fields[0].begin));
    const Field& f = fields[fi];
    out += FormatValue(values[k], f);
    // Literal text after a field is printed even when no value is left for the next one: "# to #"
    // with a single 1 gives "1 to ".
    const size_t next = fi + 1 < fields.size() ? fields[fi + 1].begin : tmpl.size();
    out.append(tmpl.substr(f.end, next - f.end));
  }
  return out;
}

void PrintThroughTemplate(TextOut& out, std::string_view tmpl,
                          std::span<const TemplateValue> values, bool end_line) {
  out.Write(FormatThroughTemplate(tmpl, values));
  if (end_line) out.EndLine();
}

std::string PlainNumberText(int16_t value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -int{value} : int{value});
}

std::string PlainNumberText(float value) {
  if (!std::isfinite(value)) {
    const std::string words = NonFiniteWords(value);
    return words[0] == '-' ? words : " " + words;
  }
  DecimalDigits d = DigitsOf(double{value});
  RoundToSignificant(d, 7);
  std::string out = d.negative ? "-" : " ";
  if (d.is_zero()) return out + "0";
  const int n = static_cast<int>(d.digits.size());
  const int before_point = d.exponent + 1;
  // Digits needed after the point: 0.0123 has digits 123 and exponent -2, so 3 - 1 + 2 = 4. It is
  // negative when zeros must fill up to the point.
  const int after_point = n - 1 - d.exponent;
  if (before_point > 7 || after_point > 7) {
    out.push_back(d.digits[0]);
    if (n > 1) out += "." + d.digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  d.exponent < 0 ? -d.exponent : d.exponent);
    return out + exp;
  }
  // Does not run for values below 1, which is why 0.05 prints as " .05" without a leading zero.
  for (int p = d.exponent; p >= 0; --p) out.push_back(DigitAt(d, p));
  if (after_point > 0) {
    out.push_back('.');
    for (int p = -1; p >= -after_point; --p) out.push_back(DigitAt(d, p));
  }
  return out;
}

}  // namespace tabview
