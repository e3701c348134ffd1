/*
 * Gives a key's text by indexing a table with the enum's value, so the texts must stay in the
 * order of Name.
 */
#include "keys/key.h"

namespace keys {

std::string_view NameText(Name name) {
  static constexpr std::string_view kTexts[] = {
      "",       "Up",     "Down",   "Right",    "Left", "Home", "End", "Insert",
      "Delete", "PageUp", "PageDown", "Tab",    "F1",   "F2",   "F3",  "F4",
      "F5",     "F6",     "F7",     "F8",       "F9",   "F10",  "F11", "F12"};
  return kTexts[static_cast<int>(name)];
}

}  // namespace keys
