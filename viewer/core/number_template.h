// Number templates: a template is text in which runs of "#", "," and "."
// form numeric fields and "\ ... \" forms a text field; every other
// character prints as it stands.  Values go into the fields in order; when
// values remain at the end of the template it starts again from the top.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/text_out.h"

namespace tabview {

using TemplateValue = std::variant<int16_t, float, double, std::string>;

// The text that printing `values` through `tmpl` gives.  A value too wide
// for its numeric field takes the overflow form: "%" and the number in as
// many characters as it needs (the exponent form when it needs 5 or more
// beyond the field).  A NaN or an infinity always does: "%NaN", "%Inf",
// "%-Inf".
std::string FormatThroughTemplate(std::string_view tmpl,
                                  std::span<const TemplateValue> values);

// Prints it on `out`; ends the line when `end_line`.
void PrintThroughTemplate(TextOut& out, std::string_view tmpl,
                          std::span<const TemplateValue> values, bool end_line);

// Plain number text: a sign character ("-" or a blank), then the number
// (" NaN", " Inf", "-Inf" for a float that is none).
std::string PlainNumberText(int16_t value);
std::string PlainNumberText(float value);

}  // namespace tabview
