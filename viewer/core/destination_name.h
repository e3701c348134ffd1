// The file name a table is saved under.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// The answer as typed when it holds a "."; otherwise the answer followed by
// ".tab".  Letters keep their case.
std::string DestinationName(std::string_view answer);

}  // namespace tabview
