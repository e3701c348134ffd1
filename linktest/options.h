// linktest's command line: one table of options (options.cc) drives both
// the parsing (getopt_long) and the help text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

// One arm of a campaign: `--arm NAME=NUMBER[,INIT]`.
struct ArmOption {
  std::string name;    // letters, digits, '-' and '_': the tables' names
  std::string number;  // dialled as given (commas, the modem's pauses, kept)
  std::string init;    // the arm's own init string, empty when none
};

struct Options {
  enum class Mode { kSend, kAnswer, kCampaign, kReport, kHelp, kVersion };
  Mode mode = Mode::kHelp;
  std::string port;            // device path
  int speed = 19200;           // DTE speed, bits per second
  bool rts_cts = true;
  std::string dial;            // number to dial, empty: no dialling
  bool answer_call = false;    // wait for RING and answer
  int count = 32;              // records per transfer (send 32, campaign 8)
  uint32_t seed = 1;           // record data (send, campaign); a campaign's order
  std::string title;           // header line 1 (send)
  std::string output;          // table name as given (send)
  int timeout_s = 30;          // seconds without a reply

  // campaign
  std::vector<ArmOption> arms;
  int calls = 10;              // calls per arm; answer: calls to serve (0: not a station)
  std::string init;            // sent after ATE0Q0V1 before every call, or empty
  std::vector<std::string> stats;  // commands after every call that connected
  int pause_s = 5;             // between calls
  bool fixed_order = false;    // --order fixed
  std::string dir;             // campaign folder, empty: campaign-DATE-TIME
  int connect_timeout_s = 60;
  std::string resume;          // --resume DIR
  std::string summary;         // --summary DIR
  bool json = false;           // --summary DIR --json; report --json

  // answer: the station
  bool forever = false;
  std::string log;             // --log FILE: one JSON line per call

  // report
  std::vector<std::string> paths;   // DIR, or TABLE...
  std::string html;                 // --html FILE
  std::vector<std::string> report_arms;  // --arm NAME=TABLE,TABLE as given
};

struct ParsedOptions {
  Options options;
  std::string error;  // one line when the command line is unusable
};

// `args` without the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The help text (--help), and the one-line hint after a usage error.
std::string HelpText();
inline constexpr const char* kUsageHint = "Try \"linktest --help\".";

// The table's file name for `--output NAME`: vantor.tab without one;
// ".tab" added unless NAME ends in ".tab" in any case, as tabview does.
std::string TableFileName(const std::string& output);

// Reads `NAME=NUMBER[,INIT]`: the init starts at the first comma followed
// by "AT" (any case), so that a number may hold the modem's commas.
// Returns "" and fills `arm`, else why not.
std::string ParseArm(const std::string& text, ArmOption* arm);

}  // namespace linktest
