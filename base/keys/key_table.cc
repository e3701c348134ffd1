/*
 * Turns the parts of a key sequence into a key and its modifiers. CSI keys are found by final byte
 * and first number, SS3 keys share the same rows under number 1, and the console's letters are
 * computed from the enum instead. Whatever does not fit comes back as kNone without modifiers.
 */
#include "keys/key_table.h"

namespace keys {
namespace {

struct Entry {
  char final;
  int number;  // the first parameter: 1 (or none) for the letter keys
  Name name;
};

constexpr Entry kTable[] = {
    {'A', 1, Name::kUp},      {'B', 1, Name::kDown},     {'C', 1, Name::kRight},
    {'D', 1, Name::kLeft},    {'H', 1, Name::kHome},     {'F', 1, Name::kEnd},
    {'P', 1, Name::kF1},      {'Q', 1, Name::kF2},       {'R', 1, Name::kF3},
    {'S', 1, Name::kF4},      {'Z', 1, Name::kTab},
    {'~', 1, Name::kHome},    {'~', 2, Name::kInsert},   {'~', 3, Name::kDelete},
    {'~', 4, Name::kEnd},     {'~', 5, Name::kPageUp},   {'~', 6, Name::kPageDown},
    {'~', 7, Name::kHome},    {'~', 8, Name::kEnd},
    {'~', 11, Name::kF1},     {'~', 12, Name::kF2},      {'~', 13, Name::kF3},
    {'~', 14, Name::kF4},     {'~', 15, Name::kF5},      {'~', 17, Name::kF6},
    {'~', 18, Name::kF7},     {'~', 19, Name::kF8},      {'~', 20, Name::kF9},
    {'~', 21, Name::kF10},    {'~', 23, Name::kF11},     {'~', 24, Name::kF12},
};

Name Find(char final, int number) {
  for (const Entry& e : kTable)
    if (e.final == final && e.number == number) return e.name;
  return Name::kNone;
}

// Reads up to two decimal parameters separated by ';' (an empty one is
// absent, -1); false for anything else.
bool ReadParameters(std::string_view text, int (&values)[2]) {
  values[0] = values[1] = -1;
  int index = 0;
  for (char c : text) {
    if (c == ';') {
      if (++index > 1) return false;
    } else if (c >= '0' && c <= '9') {
      int& v = values[index];
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
      // Checked after each digit, so v is at most 9999 here and cannot overflow.
      if (v > 999) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

Named CsiKey(std::string_view parameters, char final) {
  int values[2];
  if (!ReadParameters(parameters, values)) return {};
  // ESC [ A means number 1, but a '~' without a number gets 0, which no row has.
  const int number = values[0] < 0 ? (final == '~' ? 0 : 1) : values[0];
  const int modifier = values[1] < 0 ? 1 : values[1];
  if (modifier < 1 || modifier > 16) return {};
  // For "1;5" and 'C' this is kRight with 5 - 1 = 4, kCtrl.
  Named named{Find(final, number), modifier - 1};
  if (named.name == Name::kNone) return {};
  if (final == 'Z') named.modifiers |= kShift;
  return named;
}

Named Ss3Key(char final) {
  // These rows are for CSI only; without this test ESC O ~ would find Home under number 1.
  if (final == '~' || final == 'Z') return {};
  return {Find(final, 1), 0};
}

Named ConsoleKey(char letter) {
  if (letter < 'A' || letter > 'E') return {};
  // Needs kF1 to kF5 to follow one another in Name: 'C' is two after 'A', so kF3.
  return {static_cast<Name>(static_cast<int>(Name::kF1) + (letter - 'A')), 0};
}

}  // namespace keys
