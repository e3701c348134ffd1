// The viewer's command line: an optional table name and the switches "/T"
// (text only) and "/J" (the figures as JSON).
#pragma once

#include <string>

namespace tabview {

struct CommandLine {
  std::string table_name;  // upper-cased, blanks trimmed; empty = default table
  bool text_only = false;   // "/T"
  bool json = false;        // "/J"; wins over "/T" when both are given
};

// The arguments joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// Splits the command tail into table name and switches.  A switch is the
// first "/T" (and the first "/J") followed by a blank, another "/" or the
// end of the tail; "/T" is looked for first, in the tail as given.
CommandLine ParseCommandTail(const std::string& tail);

// The name to look for: the table name with ".tab" appended unless it ends
// in ".TAB"; "vantor.tab" when the table name is empty.
std::string BuiltTableName(const CommandLine& line);

}  // namespace tabview
