// One key press as a terminal sends it, told apart by the key parser
// (keys/parser.h).
#pragma once

#include <string>
#include <string_view>

namespace keys {

enum class Kind {
  kCharacter,  // one character, `character` (a control character too)
  kEscape,     // the Escape key on its own
  kSequence,   // a cursor, function or editing key: CSI, SS3 or the Linux
               // console's ESC [ [ x; also such a sequence broken off
  kInvalid,    // bytes that are no UTF-8 character
};

// The keys the table knows; kNone for a sequence it does not know.
enum class Name {
  kNone,
  kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown,
  kTab,  // with kShift: ESC [ Z
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// Modifier bits, as the sequences' parameter (1 + bits) carries them.
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;

struct Key {
  Kind kind = Kind::kCharacter;
  std::string bytes;        // as the terminal sent them
  char32_t character = 0;   // kCharacter: its code point
  Name name = Name::kNone;  // kSequence: the key it names
  int modifiers = 0;        // kAlt for Escape and a character

  // The UTF-8 bytes of the character, without the Escape of kAlt.
  std::string_view text() const {
    return modifiers & kAlt ? std::string_view(bytes).substr(1) : std::string_view(bytes);
  }
  bool operator==(const Key&) const = default;
};

// "Up", "F1", ...; "" for kNone.
std::string_view NameText(Name name);

}  // namespace keys
