// linktest's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

struct Options {
  enum class Mode { kSend, kAnswer, kHelp, kVersion };
  Mode mode = Mode::kHelp;
  std::string port;            // device path
  int speed = 19200;           // DTE speed, bits per second
  bool rts_cts = true;
  std::string dial;            // number to dial, empty: no dialling
  bool answer_call = false;    // wait for RING and answer
  int count = 32;              // records per transfer (send)
  uint32_t seed = 1;           // (send)
  std::string title;           // header line 1 (send)
  std::string output;          // table name as given (send)
  int timeout_s = 30;          // seconds without a reply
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

}  // namespace linktest
