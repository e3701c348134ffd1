/*
 * Translates parsed keys into a first-in, first-out queue of integer codes, which TakeKey empties
 * one at a time.
 */
#include "key_parser.h"

namespace keldro {

void KeyParser::Add(const std::vector<keys::Key>& keys) {
  for (const keys::Key& key : keys) {
    switch (key.kind) {
      case keys::Kind::kEscape:
        ready_.push_back(kEscapeKey);
        break;
      case keys::Kind::kSequence:
        ready_.push_back(kOtherKey);
        break;
      case keys::Kind::kCharacter:
      case keys::Kind::kInvalid:
        if (key.modifiers & keys::kAlt) ready_.push_back(kEscapeKey);
        // Going through unsigned char keeps byte 0xff at 255; as a signed char it would be -1,
        // TakeKey's answer for no key.
        for (char c : key.text()) ready_.push_back(static_cast<unsigned char>(c));
        break;
    }
  }
}

int KeyParser::TakeKey() {
  if (ready_.empty()) return -1;
  const int key = ready_.front();
  ready_.pop_front();
  return key;
}

}  // namespace keldro
