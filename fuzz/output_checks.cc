/*
 * Checks text meant for a terminal and aborts through Require at the first broken rule. The
 * summary check runs the general text check first, so the later steps can count characters on
 * valid lead and continuation bytes. It then splits the text into lines, measures the header
 * lines, and strips the fixed words from the figure lines so that only number text may remain.
 */
#include "output_checks.h"

#include <string>
#include <vector>

#include "fuzz_input.h"

namespace fuzz {
namespace {

// Bytes a UTF-8 sequence with this lead byte takes; 0 for no lead byte.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so both ranges
  // count as no lead byte.
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

// Characters of valid UTF-8 text.
size_t Characters(std::string_view utf8) {
  size_t n = 0;
  // Continuation bytes (10xxxxxx) add nothing, so a three-byte character counts once.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    // A final line feed adds no empty line: "a\n" gives one line, "a\n\nb" gives three. The views
    // point into the caller's text.
    text.remove_prefix(end + 1);
  }
  return lines;
}

// `line` without each of `words`, in order, each once.
std::string Without(std::string_view line, std::initializer_list<std::string_view> words) {
  std::string rest(line);
  for (std::string_view w : words) {
    const size_t at = rest.find(w);
    Require(at != std::string::npos, "summary line without its words", line);
    // Only one occurrence goes; the letters of a repeated word stay and fail RequireNumberText.
    rest.erase(at, w.size());
  }
  return rest;
}

// What the numeric fields of a summary line may show: digits, blanks,
// separators, signs, and the overflow forms ("%" and an exponent).
void RequireNumberText(std::string_view figures, std::string_view line) {
  const bool overflow = figures.find('%') != std::string_view::npos;
  for (char c : figures) {
    const bool plain = (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '.' || c == ';' ||
                       c == '-' || c == '%';
    const bool exponent = overflow && (c == 'E' || c == '+');
    Require(plain || exponent, "summary figure with a stray character", line);
  }
}

}  // namespace

void RequireTerminalSafe(std::string_view utf8, std::string_view what) {
  const auto broken = [&](const char* why, size_t at) {
    Require(false, std::string(what) + ": " + why, utf8.substr(at, 16));
  };
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = SequenceLength(c);
    // Require must not return here: a length of 0 would never advance the loop, and a cut-off
    // sequence would be read past its end.
    if (n == 0 || i + n > utf8.size()) broken("no UTF-8", i);
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) broken("no UTF-8", i);
    if (n == 1 && (c < 0x20 || c == 0x7F) && c != '\n') broken("control byte", i);
    // U+0080 to U+009F are encoded as C2 80 to C2 9F; C2 A0 is the first that passes.
    if (n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) broken("C1 control", i);
    i += n;
  }
}

void RequireSoundSummary(std::string_view utf8) {
  RequireTerminalSafe(utf8, "summary");
  Require(!utf8.empty() && utf8.back() == '\n', "summary does not end its last line", utf8);
  const std::vector<std::string_view> lines = Lines(utf8);
  Require(lines.size() == 5, "summary is not five lines", utf8);
  for (int i = 0; i < 3; ++i) Require(Characters(lines[i]) == 80, "header line not 80 characters", lines[i]);
  RequireNumberText(Without(lines[3], {"1K recs:", "Compr:", "un-cmp:"}), lines[3]);
  // This sentence replaces the figures, and its letters would fail the number check below.
  if (lines[4] == "Jitter failed, probably line noise, no turnaround time measurement.") return;
  RequireNumberText(
      Without(lines[4], {" Line turnaround time:", " msec ", "or up to ", " chars at 14,400 baud"}),
      lines[4]);
}

}  // namespace fuzz
