// How a typed answer to a question of the save dialogue is read: the rules
// of a BASIC INPUT statement for one text value.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

struct Answer {
  bool redo = false;  // the line is no single value: "Redo from start"
  std::string text;   // the value when !redo
};

// The answer a typed line gives.  Leading blanks and tabs and trailing
// blanks are dropped.  A line that begins with a double quote gives the text
// up to the next double quote (or the end of the line); anything but blanks
// after that closing quote makes it a redo.  A comma outside double quotes
// makes it a redo.
Answer ParseAnswer(std::string_view line);

}  // namespace tabview
