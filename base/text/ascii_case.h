// Case as the viewer sees it in table names: only the ASCII letters a-z and
// A-Z differ by case; every other byte (UTF-8 included) stands for itself.
#pragma once

#include <string_view>

namespace base {

// True when `a` and `b` are the same bytes but for the case of ASCII
// letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace base
