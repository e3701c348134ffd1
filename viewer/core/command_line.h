// The viewer's command line: an optional table name and the switch "/T".
#pragma once

#include <string>

namespace tabview {

struct CommandLine {
  std::string table_name;  // upper-cased, blanks trimmed; empty = default table
  bool text_only = false;
};

// The arguments joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// Splits the command tail into table name and switch.
CommandLine ParseCommandTail(const std::string& tail);

// The name to look for: the table name with ".tab" appended unless it ends
// in ".TAB"; "vantor.tab" when the table name is empty.
std::string BuiltTableName(const CommandLine& line);

}  // namespace tabview
