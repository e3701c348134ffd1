// The save dialogue's typed bytes.  The first byte chooses the files: the
// in-memory fake, or the real file system in a folder of its own (where
// every "/" typed becomes "_", so that no name leads out of it), with or
// without the system's no-replace rename and hard links.  The rest
// is what the keyboard sends: the line editor makes lines of it, and the
// dialogue reads those lines as its answers, the name and the identifier.
//
// Invariants: the editor echoes and keeps no control character beyond its
// own ("\b \b", the bell) and keeps at most 255 characters; every
// identifier is 80 bytes; a save changes nothing but the table, which
// takes the name typed and the identifier typed, and a refused or
// abandoned save changes nothing at all.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/destination_name.h"
#include "core/identifier.h"
#include "core/line_editor.h"
#include "core/save_dialogue.h"
#include "fuzz_input.h"
#include "output_checks.h"
#include "platform/posix_save_files.h"
#include "testing/memory_files.h"

namespace {

using fuzz::Require;
using Files = std::map<std::string, std::string>;

// The table: every byte differs from its neighbours.
std::string Table() {
  std::string bytes;
  for (int i = 0; i < 240 + 8 * 5; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  return bytes;
}

const Files& StartingFiles() {
  static const Files files = {
      {"vantor.tab", Table()}, {"other.tab", "other"}, {"Mixed.TAB", "mixed"}, {"run.dat", "data"}};
  return files;
}

// Plays the lines and remembers the last one read.
class ScriptConsole : public tabview::DialogueConsole {
 public:
  explicit ScriptConsole(std::deque<std::string> lines) : lines_(std::move(lines)) {}
  void ClearScreen() override {}
  void DiscardWaitingKeys() override {}
  void Write(std::string_view text) override { fuzz::RequireTerminalSafe(text, "dialogue text"); }
  void EndLine() override {}
  tabview::Status ReadLine(std::string* line) override {
    line->clear();
    if (lines_.empty()) return tabview::Status(tabview::StatusCode::kNoInput, "the input ended");
    *line = last_ = lines_.front();
    lines_.pop_front();
    return tabview::Status::Ok();
  }
  const std::string& last() const { return last_; }

 private:
  std::deque<std::string> lines_;
  std::string last_;
};

// The real side, in one folder: relative names are taken inside it.
class FolderSaveFiles : public tabview::SaveFiles {
 public:
  FolderSaveFiles(std::string folder, tabview::PosixSaveFilesLimits limits)
      : folder_(std::move(folder)), files_(limits) {}
  bool OrdinaryFileExists(const std::string& name) override { return files_.OrdinaryFileExists(In(name)); }
  tabview::Status Move(const std::string& from, const std::string& to) override {
    return files_.Move(In(from), In(to));
  }
  tabview::Status WriteIdentifier(const std::string& path, std::string_view identifier) override {
    return files_.WriteIdentifier(In(path), identifier);
  }

 private:
  std::string In(const std::string& name) const {
    Require(name.find('/') == std::string::npos, "a name leads out of the folder", name);
    return folder_ + "/" + name;
  }
  std::string folder_;
  tabview::PosixSaveFiles files_;
};

// A folder for the real side's runs, made once and removed at the end;
// under /dev/shm when there is one, so that the saves' flushes cost
// nothing.
struct Folder {
  Folder() {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = base + "/tabview-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directory(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

Files ReadFolder(const std::string& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    if (FILE* f = std::fopen(entry.path().c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
      std::fclose(f);
    } else {
      bytes = "<unreadable>";
    }
    files[entry.path().filename()] = bytes;
  }
  return files;
}

void ResetFolder(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::remove_all(entry.path());
  for (const auto& [name, bytes] : StartingFiles()) {
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    Require(f != nullptr, "cannot set up the folder");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The lines the editor makes of `keys`; a line not ended is lost with the
// input.
std::deque<std::string> EditedLines(std::string_view keys) {
  std::deque<std::string> lines;
  tabview::LineEditor editor;
  for (unsigned char byte : keys) {
    std::string echo;
    const bool ended = editor.Feed(byte, 0, &echo);
    if (echo != "\b \b" && echo != "\a") fuzz::RequireTerminalSafe(echo, "line editor echo");
    fuzz::RequireTerminalSafe(editor.line(), "edited line");
    Require(editor.line().find('\n') == std::string::npos, "edited line with a line end");
    Require(editor.characters() <= tabview::LineEditor::kMaxCharacters, "edited line too long");
    if (ended) {
      lines.push_back(editor.line());
      editor.Reset();
    }
  }
  return lines;
}

// What the save left compared with what was there: nothing changed, or
// the table alone moved to one new name with the identifier in front.
void RequireOnlyTheTableMoved(const Files& before, const Files& after, const tabview::Status& status,
                              const std::string& identifier) {
  if (after == before) return;
  Require(status.ok(), "a failed save changed files", status.message());
  Require(after.count("vantor.tab") == 0, "the table was copied, not moved");
  std::string saved = Table();
  saved.replace(0, 80, identifier);
  int created = 0;
  for (const auto& [name, bytes] : after) {
    if (before.count(name)) {
      Require(before.at(name) == bytes, "another file changed", name);
      continue;
    }
    Require(bytes == saved, "the saved table holds other bytes", name);
    ++created;
  }
  Require(created == 1 && after.size() == before.size(), "files appeared or vanished");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t sides = in.Byte();
  const bool real = (sides & 1) != 0;
  // On the real side, the fallbacks of a move that cannot be refused a
  // replacement or make hard links.
  tabview::PosixSaveFilesLimits limits;
  limits.no_rename_noreplace = (sides & 2) != 0;
  limits.no_hard_links = (sides & 4) != 0;
  std::string keys(in.Rest());
  if (real)
    for (char& c : keys)
      if (c == '/') c = '_';

  const std::deque<std::string> lines = EditedLines(keys);
  for (const std::string& line : lines) {
    Require(tabview::Identifier(line).size() == 80, "identifier not 80 bytes", line);
    const tabview::Answer answer = tabview::ParseAnswer(line);
    if (!answer.redo) Require(!tabview::DestinationName(answer.text).empty(), "empty destination name");
  }

  ScriptConsole console(lines);
  if (!real) {
    tabview::MemoryFiles files;
    for (const auto& [name, bytes] : StartingFiles()) files.AddFile(name, bytes);
    const tabview::Status status = tabview::SaveDialogue(console, files, "vantor.tab");
    RequireOnlyTheTableMoved(StartingFiles(), files.files(), status, tabview::Identifier(console.last()));
    return 0;
  }
  static const Folder made;
  const std::string& folder = made.path;
  ResetFolder(folder);
  FolderSaveFiles files(folder, limits);
  const tabview::Status status = tabview::SaveDialogue(console, files, "vantor.tab");
  RequireOnlyTheTableMoved(StartingFiles(), ReadFolder(folder), status, tabview::Identifier(console.last()));
  return 0;
}
