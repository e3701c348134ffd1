/*
 * Appends ".tab" only when no dot occurs anywhere, directories included.
 */
#include "core/destination_name.h"

namespace tabview {

std::string DestinationName(std::string_view answer) {
  std::string name(answer);
  if (name.find('.') == std::string::npos) name += ".tab";
  return name;
}

}  // namespace tabview
