/*
 * Encodes a typed line by the header-line rules, keeping the low symbols' bytes.
 */
#include "core/identifier.h"

#include "table/header_line.h"

namespace tabview {

std::string Identifier(std::string_view typed) {
  return EncodeHeaderLine(typed, LowSymbols::kTheirBytes);
}

}  // namespace tabview
