/*
 * Reads one typed line as a single text value or a redo, looking at quotes before commas.
 */
#include "core/answer.h"

namespace tabview {

namespace {

// A line of only blanks and tabs gives an empty view. Past that check some other character exists,
// so `end` is always found.
std::string_view Trimmed(std::string_view line) {
  size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = line.find_last_not_of(' ');
  return line.substr(begin, end + 1 - begin);
}

}  // namespace

Answer ParseAnswer(std::string_view line) {
  std::string_view text = Trimmed(line);
  if (!text.empty() && text.front() == '"') {
    std::string_view inner = text.substr(1);
    size_t close = inner.find('"');
    if (close == std::string_view::npos) return {false, std::string(inner)};
    if (inner.find_first_not_of(' ', close + 1) != std::string_view::npos) {
      return {true, {}};
    }
    return {false, std::string(inner.substr(0, close))};
  }
  // Quotes inside a word only shield commas and stay in the value.
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) return {true, {}};
  }
  return {false, std::string(text)};
}

}  // namespace tabview
