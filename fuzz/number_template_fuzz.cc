// The number templates with any template and any values.  The input is a
// template, a NUL byte, then values, each a tag byte and its bytes.  A
// second part prints one value through one numeric field made from two
// bytes of the input.
//
// Invariants: printing ends and equals what PrintThroughTemplate writes;
// a numeric field shows only digits, blanks, signs, separators and the
// overflow forms ("%" first), and is exactly as wide as the field unless
// it overflows; NaN and the infinities take the overflow form "%NaN",
// "%Inf", "%-Inf".
#include <cstddef>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/number_template.h"
#include "fuzz_input.h"

namespace {

using fuzz::FuzzInput;
using fuzz::Require;

tabview::TemplateValue ReadValue(FuzzInput& in) {
  switch (in.Byte() % 4) {
    case 0: return in.I16();
    case 1: return in.Float();
    case 2: {
      const uint64_t low = in.U32();
      const uint64_t bits = low | (static_cast<uint64_t>(in.U32()) << 32);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    default: return std::string(in.Take(in.Byte() % 32));
  }
}

bool Finite(const tabview::TemplateValue& v) {
  if (const float* f = std::get_if<float>(&v)) return std::isfinite(*f);
  if (const double* d = std::get_if<double>(&v)) return std::isfinite(*d);
  return true;
}

// One numeric field: `positions` characters before the point (some of them
// commas when `grouping`), then `decimals` (at least one) after it when
// there is a point.
std::string Field(int positions, bool grouping, int decimals, bool point) {
  std::string f(static_cast<size_t>(positions), '#');
  if (grouping && positions > 1) f[1] = ',';
  if (point) f += "." + std::string(static_cast<size_t>(std::max(decimals, 1)), '#');
  return f;
}

void RequireSoundField(const std::string& text, const std::string& field, const std::string& shown) {
  const bool overflow = !text.empty() && text[0] == '%';
  for (char c : text) {
    const bool plain = (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '.' || c == '-' || c == '%';
    const bool exponent = overflow && (c == 'E' || c == 'D' || c == '+');
    Require(plain || exponent, "numeric field with a stray character", field + " -> " + shown);
  }
  if (!overflow) Require(text.size() == field.size(), "numeric field of the wrong width", field + " -> " + shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t shape = in.Byte();
  const uint8_t widths = in.Byte();
  const std::string tmpl(in.Until('\0'));
  std::vector<tabview::TemplateValue> values;
  while (!in.empty() && values.size() < 64) values.push_back(ReadValue(in));

  const std::string text = tabview::FormatThroughTemplate(tmpl, values);
  tabview::StringTextOut out;
  tabview::PrintThroughTemplate(out, tmpl, values, true);
  Require(out.text() == text + "\n", "printed and formatted texts differ");

  // One numeric field, one number.
  const std::string field = Field(1 + widths % 16, shape & 1, (widths >> 4) % 8, shape & 2);
  for (const tabview::TemplateValue& v : values) {
    if (std::holds_alternative<std::string>(v)) continue;
    const std::array<tabview::TemplateValue, 1> one = {v};
    const std::string shown = tabview::FormatThroughTemplate(field, one);
    if (Finite(v)) {
      RequireSoundField(shown, field, shown);
    } else {
      Require(shown == "%NaN" || shown == "%Inf" || shown == "%-Inf", "NaN or infinity not in its overflow form",
              field + " -> " + shown);
    }
  }
  return 0;
}
