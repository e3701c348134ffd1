/*
 * Drives a tmux server through its command line, one tmux process per operation, and turns
 * captured screens into cells. Start launches the server and returns only after the shell's prompt
 * has appeared, so keys sent afterwards reach a ready shell. Start, typing, capture and shutdown
 * go through Run, which adds the socket name that ties them to the same server. ParseCapture needs
 * no session and works on the text of a capture taken with colours.
 */
#include "testing/tmux_session.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

#include "testing/run_process.h"

namespace tabview {
namespace {

constexpr const char* kTmux = "/usr/bin/tmux";

// SGR parameters of one colour starting at params[i]; moves i past them.
std::string TakeColour(const std::vector<int>& p, size_t& i) {
  // Extended colours span several parameters: 38;5;123 gives "5;123" and leaves i on the 123,
  // because the caller's loop increment steps past it.
  if (p[i] == 38 || p[i] == 48) {
    if (i + 2 < p.size() && p[i + 1] == 5) {
      std::string c = "5;" + std::to_string(p[i + 2]);
      i += 2;
      return c;
    }
    if (i + 4 < p.size() && p[i + 1] == 2) {
      std::string c = "2;" + std::to_string(p[i + 2]) + ";" + std::to_string(p[i + 3]) + ";" +
                      std::to_string(p[i + 4]);
      i += 4;
      return c;
    }
    return "";
  }
  int v = p[i];
  if (v >= 30 && v <= 37) return std::to_string(v - 30);
  if (v >= 40 && v <= 47) return std::to_string(v - 40);
  // Bright colours follow the eight plain ones, so 94 becomes "12".
  if (v >= 90 && v <= 97) return std::to_string(v - 90 + 8);
  if (v >= 100 && v <= 107) return std::to_string(v - 100 + 8);
  return "";
}

}  // namespace

CapturedScreen ParseCapture(const std::string& s) {
  CapturedScreen screen(1);
  // The current colours carry over from cell to cell and across line ends until a sequence changes
  // them.
  std::string fg, bg;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      screen.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      // Only sequences ending in 'm' set colours; others are skipped whole. An unterminated one
      // runs to the end of the input and ends the loop.
      if (j < s.size() && s[j] == 'm') {
        std::vector<int> params;
        std::string num;
        for (size_t k = i + 2; k <= j; ++k) {
          if (s[k] == ';' || s[k] == ':' || k == j) {
            // An empty parameter counts as 0, so ESC[m resets both colours.
            params.push_back(num.empty() ? 0 : std::stoi(num));
            num.clear();
          } else {
            num += s[k];
          }
        }
        for (size_t k = 0; k < params.size(); ++k) {
          int v = params[k];
          if (v == 0) { fg.clear(); bg.clear(); }
          else if (v == 39) fg.clear();
          else if (v == 49) bg.clear();
          else if ((v >= 30 && v <= 38) || (v >= 90 && v <= 97)) fg = TakeColour(params, k);
          else if ((v >= 40 && v <= 48) || (v >= 100 && v <= 107)) bg = TakeColour(params, k);
        }
      }
      i = j + 1;
      continue;
    }
    // The UTF-8 lead byte gives the character's length, so a multibyte character stays in one
    // cell.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    screen.back().push_back({s.substr(i, n), fg, bg});
    i += n;
  }
  // The newline after the last row opens an empty row, dropped here; empty input thus yields no
  // rows.
  if (screen.back().empty()) screen.pop_back();
  return screen;
}

std::unique_ptr<TmuxSession> TmuxSession::Start(int cols, int rows,
                                                const std::vector<std::string>& env) {
  static std::atomic<int> serial{0};
  // Process id plus counter keeps sessions apart, both between test processes and within one.
  std::string socket = "tabview-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  std::unique_ptr<TmuxSession> t(new TmuxSession(socket));
  std::vector<std::string> args = {"-f", "/dev/null", "new-session", "-d", "-x",
                                   std::to_string(cols), "-y", std::to_string(rows)};
  std::vector<std::string> all_env = env;
  // Added last so that it overrides a PS1 in `env`; the wait below depends on this prompt.
  all_env.push_back(std::string("PS1=") + kPrompt);
  // Without ENV, an interactive sh has no startup file from there that could change the prompt.
  std::string command = "env -u ENV";
  for (const std::string& e : all_env) command += " '" + e + "'";  // no quotes inside
  args.push_back(command + " sh -i");
  // The lone ";" separates two tmux commands in one call; the status line would otherwise take a
  // row.
  args.insert(args.end(), {";", "set-option", "-g", "status", "off"});
  bool ok = false;
  t->Run(args, &ok);
  if (!ok) return nullptr;
  // Returning null destroys `t`, which kills the server already started.
  if (!t->WaitForText(kPrompt)) return nullptr;
  return t;
}

TmuxSession::~TmuxSession() { Run({"kill-server"}); }

std::string TmuxSession::Run(const std::vector<std::string>& args, bool* ok) {
  std::vector<std::string> argv = {kTmux, "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult r = RunProcess(argv, "/", {}, 5000);
  if (ok) *ok = r.exit_status == 0;
  return r.out;
}

bool TmuxSession::Type(const std::string& text) {
  bool ok = false;
  // With -l, "Enter" is typed as five letters instead of pressing the key.
  Run({"send-keys", "-l", text}, &ok);
  return ok;
}

bool TmuxSession::SendKey(const std::string& key) {
  bool ok = false;
  Run({"send-keys", key}, &ok);
  return ok;
}

bool TmuxSession::Resize(int cols, int rows) {
  bool ok = false;
  Run({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)}, &ok);
  return ok;
}

std::string TmuxSession::Capture(bool with_colours) {
  // -N keeps trailing spaces, so coloured blanks at a row's end survive.
  if (with_colours) return Run({"capture-pane", "-p", "-e", "-N"});
  return Run({"capture-pane", "-p", "-N"});
}

std::string TmuxSession::Query(const std::string& format) {
  std::string out = Run({"display-message", "-p", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::Sleep(int ms) {
  // Nanoseconds must stay below one second, so ms must be under 1000; WaitUntil passes 20.
  struct timespec ts = {0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace tabview
