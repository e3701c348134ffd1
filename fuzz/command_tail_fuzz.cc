// The command tail and the table-name resolution, on an in-memory disk.
// The input's first line is the command tail; each further line names an
// entry of the disk (its first byte says whether it is a table, a short
// file, an unreadable file, a directory or another kind of entry).
//
// Invariants: the table name is upper case with no blank at either end; the
// name looked for is the default or ends in ".TAB"/".tab"; a match is a
// file of the disk whose name differs only in case; the run's text and
// error lines are safe terminal text, a missing table gives one line, and
// only the default table is offered for saving.
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "app/viewer_app.h"
#include "text/ascii_case.h"
#include "core/command_line.h"
#include "fuzz_input.h"
#include "memory_stream.h"
#include "output_checks.h"
#include "platform/terminal_text_out.h"
#include "testing/memory_files.h"
#include "testing/table_writer.h"

namespace {

using fuzz::Require;

// A table of three records.
std::string SmallTable() {
  return tabview::MakeTable({}, {{0, "BSI"}, {1000, "CSI"}, {2000, "ESI"}});
}

// A display that offers the smallest graphics mode alone.
class SmallDisplay : public tabview::Display {
 public:
  bool Offers(int16_t mode) const override { return mode == 0 || mode == 1; }
  tabview::Status Show(const tabview::Framebuffer&, const std::string&) override {
    return tabview::Status::Ok();
  }
  void WaitForKey(bool) override {}
  void LeaveGraphics() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string tail(in.Until('\n'));
  tabview::MemoryFiles disk;
  std::set<std::string> names;
  while (!in.empty() && names.size() < 16) {
    const uint8_t kind = in.Byte();
    const std::string name(in.Until('\n'));
    names.insert(name);
    switch (kind % 5) {
      case 0: disk.AddFile(name, SmallTable()); break;
      case 1: disk.AddFile(name, std::string(kind, 'x')); break;
      case 2: disk.AddFile(name, ""); disk.FailReading(name); break;
      case 3: disk.AddDirectory(name); break;
      default: disk.AddOther(name); break;
    }
  }

  const tabview::CommandLine line = tabview::ParseCommandTail(tail);
  const std::string& t = line.table_name;
  Require(t.empty() || (t.front() != ' ' && t.back() != ' '), "table name with a blank at an end", t);
  for (char c : t) Require(!(c >= 'a' && c <= 'z'), "table name with a lower-case letter", t);
  const std::string built = tabview::BuiltTableName(line);
  const auto ends_with = [&](const char* end) {
    return built.size() >= 4 && built.compare(built.size() - 4, 4, end) == 0;
  };
  Require(t.empty() ? built == "vantor.tab" : ends_with(".TAB") || ends_with(".tab"),
          "name looked for lacks its extension", built);
  const std::optional<std::string> found = disk.FindOrdinaryFile(built);
  if (found) {
    const std::string kept = tabview::MemoryFiles::Clean(*found);
    Require(disk.files().count(kept) == 1, "found a file that is not there", *found);
    Require(base::SameIgnoringCase(kept, tabview::MemoryFiles::Clean(built)),
            "found a file of another name", *found);
  }

  fuzz::MemoryStream screen;
  tabview::TerminalTextOut out(screen.file());
  tabview::StringByteOut document, errors;
  int dialogues = 0;
  tabview::ViewerEnvironment env{disk, out, document, errors,
                                 [](std::unique_ptr<tabview::Display>* d) {
                                   *d = std::make_unique<SmallDisplay>();
                                   return tabview::Status::Ok();
                                 },
                                 [&](const std::string& path) {
                                   ++dialogues;
                                   Require(path == *found, "dialogue on another table", path);
                                   return tabview::Status::Ok();
                                 }};
  const int status = tabview::RunViewer(tail, env);
  Require(out.Finish(), "text output lost");
  const std::string text = screen.Text();
  fuzz::RequireTerminalSafe(text, "text screen");
  fuzz::RequireTerminalSafe(errors.str(), "error line");
  Require(status >= 0 && status <= 5, "exit status out of range");
  const bool info = tail == "--help" || tail == "-h" || tail == "--version";
  if (!found && !line.json && !info) {
    Require(status == 0 && text.find('\n') == text.size() - 1 && text.rfind("Can't open file ", 0) == 0,
            "a missing table is not one line", text);
  }
  fuzz::RequireTerminalSafe(document.str(), "JSON document");
  Require(dialogues == 0 || line.table_name.empty(), "dialogue for a named table");
  return 0;
}
