#include "core/command_line.h"

namespace tabview {
namespace {

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// Takes the switch "/" + `letter` out of `tail` (blanks in its place): the
// first one that is followed by a blank, another "/" or the end of the
// tail.  A "/T" inside a path component ("/TMP", "DATA/TESTS") is part of
// the name.  Returns whether there was one.
bool TakeSwitch(std::string& tail, char letter) {
  const std::string mark = {'/', letter};
  for (size_t at = tail.find(mark); at != std::string::npos; at = tail.find(mark, at + 1)) {
    const size_t next = at + 2;
    if (next == tail.size() || tail[next] == ' ' || tail[next] == '/') {
      tail[at] = ' ';
      tail[at + 1] = ' ';
      return true;
    }
  }
  return false;
}

}  // namespace

std::string JoinArguments(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail.append(argv[i]);
  }
  return tail;
}

CommandLine ParseCommandTail(const std::string& tail) {
  std::string upper = tail;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  CommandLine line;
  line.text_only = TakeSwitch(upper, 'T');
  line.json = TakeSwitch(upper, 'J');
  line.table_name = Trim(upper);
  return line;
}

std::string BuiltTableName(const CommandLine& line) {
  if (line.table_name.empty()) return "vantor.tab";
  const std::string& name = line.table_name;
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".TAB") == 0) return name;
  return name + ".tab";
}

}  // namespace tabview
