#pragma once

#include <cstdint>
#include <string>

namespace tabview {

// The one-line message for a chart error code.
std::string ChartErrorText(int16_t code);

}  // namespace tabview
