// link_sim: two pseudo-terminals joined by a simulated modem call, to try
// linktest without modems (sim/link/link.h; every option in man/link_sim.1).
//
// Prints the two pseudo-terminals' paths on its first line ("A B"), then
// carries bytes between them until SIGINT or SIGTERM.
#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/posix_files.h"
#include "sim/link/link.h"
#include "sim/line/pty_line.h"

namespace {

using sim::CallProfile;
using sim::LinkSettings;

// One option: its name, the form of its value ("" for none), what its
// value must be (for the error), its help lines.
struct Option {
  const char* name;
  const char* value;
  const char* allowed;
  // A newline in this text starts a new help line, which Help() indents to the same column.
  const char* help;
};

// Find() looks names up here, and Help() prints the entries in this order. The allowed text only
// words the error: the limits themselves are the numbers in Take(), so a changed range has to be
// changed in both places. An entry that takes a value also needs a branch in Take(), or every use
// of it is refused; one without a value is handled by name in Parse().
constexpr Option kOptions[] = {
    {"--bps", "N", "a line rate from 300 to 10000000 bits per second",
     "line rate, bits per second (default 2400)"},
    {"--delay", "MS", "from 0 to 10000 ms", "one-way delay of the line (default 0)"},
    {"--buffer", "BYTES", "from 16 to 1048576 bytes",
     "each modem's buffer; a full one holds its\n"
     "sender back, as flow control does\n(default 1024)"},
    {"--at", "", "", "command mode first: AT commands answer OK,\n"
                     "ATD rings the other side, ATA answers,\n"
                     "+++ and ATH0 or DTR hang up"},
    {"--auto-answer", "", "", "with --at: a ringing side answers by itself"},
    {"--guard", "MS", "from 10 to 10000 ms", "the escape's guard time (default 1000)"},
    {"--drop-every", "K", "a count from 1 to 1073741824", "drop every K-th byte from A to B"},
    {"--change-every", "K", "a count from 1 to 1073741824", "change every K-th byte from A to B"},
    {"--stats", "", "", "each burst's bytes and rate on standard error"},
    {"--seed", "S", "a whole number from 0 to 9223372036854775807",
     "the calls' draws (default 1): the same\nseed, the same calls"},
    {"--busy", "P", "a probability from 0 to 1", "a dial answered BUSY (1 s after it)"},
    {"--no-answer", "P", "a probability from 0 to 1", "a dial answered NO ANSWER (5 s after it)"},
    {"--no-carrier", "P", "a probability from 0 to 1",
     "a dial whose handshake fails: NO CARRIER\nafter it"},
    {"--handshake", "MS[-MS]", "a time or range from 0 to 120000 ms",
     "from the answer to CONNECT, drawn in the\nrange (default 300)"},
    {"--rates", "LIST", "rates from 300 to 10000000 bits per second, comma-separated",
     "connect rates to draw from (default: --bps)"},
    {"--protocol", "WORDS", "words such as ARQ/V42BIS",
     "after the rate in CONNECT:\nCONNECT 9600/ARQ/V42BIS"},
    {"--carrier-loss", "P", "a probability from 0 to 1", "the carrier is lost during the call"},
    {"--carrier-loss-after", "S[-S]", "a time or range from 0 to 86400 s",
     "... this long after CONNECT (default 10-60)"},
    {"--retrain", "P", "a probability from 0 to 1",
     "a retrain (the rate falls one step), and\neach further one"},
    {"--retrain-after", "S[-S]", "a time or range from 0 to 86400 s",
     "after CONNECT or the retrain before\n(default 5-30)"},
    {"--retrain-max", "N", "a count from 0 to 20", "retrains in one call at most (default 2)"},
    {"--retrain-pause", "MS", "from 0 to 60000 ms",
     "the line carries nothing while retraining\n(default 1000)"},
    {"--number", "DIGITS", "digits (0-9, * and #)",
     "the call options after it are for calls\n"
     "to DIGITS only (starting from those given\nbefore it)"},
    {"--log", "FILE", "a file name", "one JSON line for each call (appended)"},
    {"--help", "", "", "this help"},
};

// Matches the whole name only, so an abbreviation such as "--buf" is unknown. The result points
// into the constant table and is null when nothing matches.
const Option* Find(const std::string& name) {
  for (const Option& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// Returns exit status 2 for a bad command line, which keeps it apart from the 1 that main()
// returns when the run itself fails.
int Usage(const std::string& why) {
  std::fprintf(stderr, "link_sim: %s\nTry \"link_sim --help\".\n", why.c_str());
  return 2;
}

int Help() {
  std::string out =
      "usage: link_sim [OPTION...]\n"
      "\n"
      "Two pseudo-terminals joined by a simulated modem call, to try linktest\n"
      "without modems.  Prints the two paths on its first line (\"A B\"), then\n"
      "carries bytes between them until SIGINT or SIGTERM:\n"
      "\n"
      "  build/sim/link_sim --bps 2400 --delay 20 &     # prints A B\n"
      "  build/linktest/linktest answer B &\n"
      "  build/linktest/linktest send A -n 8\n"
      "\n";
  for (const Option& o : kOptions) {
    // For "--bps" the head is "  --bps N", 9 characters, and gets 15 spaces to reach column 24. "
    // --carrier-loss-after S[-S]" has 28, so its help begins on the next line.
    const std::string head = std::string("  ") + o.name + (o.value[0] ? " " : "") + o.value;
    const std::string help = o.help;
    // The head, then the help's lines from column 24 (below the head when
    // it is longer).
    std::string text = head.size() < 23 ? head + std::string(24 - head.size(), ' ')
                                         : head + "\n" + std::string(24, ' ');
    for (char c : help) text += c == '\n' ? "\n" + std::string(24, ' ') : std::string(1, c);
    out += text + "\n";
  }
  out +=
      "\n"
      "Data is compressed as by a V.42bis modem (LZW, 2048 codewords), so text\n"
      "crosses faster than the line rate and random data at it.  With --at each\n"
      "ATD is a new call, drawn from the seed; after it, ATI6, ATI11, AT#UD and\n"
      "AT&V1 report it (cleared by ATZ, AT&F, ATD, ATA).  man link_sim.\n";
  // Help that could not be written counts as a failure, so a full disk or closed output gives
  // status 1.
  if (const int error = base::PutStandardOutput(out); error != 0) {
    std::fprintf(stderr, "link_sim: cannot write standard output: %s\n", std::strerror(error));
    return 1;
  }
  return 0;
}

// Reads a decimal number in [low, high] that fills the whole text: "12x" and "+5" are refused. On
// failure *value is left as it was.
bool Whole(const std::string& text, long long low, long long high, long long* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  // strtoll reports overflow by returning the largest or smallest value and setting errno, and it
  // never clears errno itself. The largest value is a legal --seed, so only errno tells the two
  // apart.
  errno = 0;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

bool Probability(const std::string& text, double* p) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = strtod(text.c_str(), &end);
  // Written as a negated "in range" so that "nan", which strtod accepts, is refused too: each
  // comparison with it is false.
  if (*end != '\0' || !(v >= 0 && v <= 1)) return false;
  *p = v;
  return true;
}

// "N" or "LO-HI" within [low, high].
bool Range(const std::string& text, long long low, long long high, int* lo, int* hi) {
  // Splits at the first dash: "10-60" gives 10 and 60, and a plain "300" gives 300 for both ends.
  // "60-10" is refused, and so is "-5", whose low part is empty. The outputs are written only once
  // both ends have passed.
  const size_t dash = text.find('-');
  long long a = 0, b = 0;
  if (dash == std::string::npos) {
    if (!Whole(text, low, high, &a)) return false;
    b = a;
  } else if (!Whole(text.substr(0, dash), low, high, &a) ||
             !Whole(text.substr(dash + 1), low, high, &b) || b < a) {
    return false;
  }
  *lo = static_cast<int>(a);
  *hi = static_cast<int>(b);
  return true;
}

bool Rates(const std::string& text, std::vector<int>* rates) {
  // A list replaces the earlier one instead of adding to it, including rates a --number profile
  // copied from the options before it.
  rates->clear();
  size_t from = 0;
  // The <= lets an empty last item be seen: for "2400," the second pass starts at 5, the text's
  // size, and Whole() refuses the empty string. For "2400,9600" from goes 0, 5, 10 and the loop
  // ends.
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    long long v = 0;
    if (!Whole(text.substr(from, comma - from), 300, 10000000, &v)) return false;
    rates->push_back(static_cast<int>(v));
    from = comma + 1;
  }
  return !rates->empty();
}

// Takes option `name` with `value` into `s`, the call options into
// `profile`; false when the value is not allowed.
bool Take(const std::string& name, const std::string& value, LinkSettings* s,
          CallProfile* profile) {
  long long v = 0;
  // Here and below, the comma expression stores the value only after the check has passed, then
  // yields true, so that storing a 0 is not taken for a refusal.
  if (name == "--bps") return Whole(value, 300, 10000000, &v) && (s->bps = static_cast<int>(v), true);
  // Given in milliseconds and kept in microseconds: 20 becomes 20000. --guard does the same.
  if (name == "--delay") return Whole(value, 0, 10000, &v) && (s->delay_us = v * 1000, true);
  if (name == "--buffer") {
    return Whole(value, 16, 1 << 20, &v) && (s->buffer = static_cast<size_t>(v), true);
  }
  if (name == "--guard") return Whole(value, 10, 10000, &v) && (s->guard_us = v * 1000, true);
  if (name == "--drop-every") return Whole(value, 1, 1LL << 30, &v) && (s->drop_every = v, true);
  if (name == "--change-every") return Whole(value, 1, 1LL << 30, &v) && (s->change_every = v, true);
  if (name == "--seed") {
    return Whole(value, 0, 9223372036854775807LL, &v) && (s->seed = static_cast<uint64_t>(v), true);
  }
  if (name == "--busy") return Probability(value, &profile->busy);
  if (name == "--no-answer") return Probability(value, &profile->no_answer);
  if (name == "--no-carrier") return Probability(value, &profile->no_carrier);
  if (name == "--handshake") {
    return Range(value, 0, 120000, &profile->handshake_lo_ms, &profile->handshake_hi_ms);
  }
  if (name == "--rates") return Rates(value, &profile->rates);
  if (name == "--protocol") {
    // The words become part of the CONNECT result line, which a carriage return or newline would
    // cut in two.
    if (value.empty() || value.find_first_of(" \r\n\"\\") != std::string::npos) return false;
    // The slash separates the words from the rate, so "ARQ/V42BIS" and "/ARQ/V42BIS" both end up
    // as "/ARQ/V42BIS".
    s->protocol = value[0] == '/' ? value : "/" + value;
    return true;
  }
  if (name == "--carrier-loss") return Probability(value, &profile->drop);
  if (name == "--carrier-loss-after") {
    return Range(value, 0, 86400, &profile->drop_lo_s, &profile->drop_hi_s);
  }
  if (name == "--retrain") return Probability(value, &profile->retrain);
  if (name == "--retrain-after") {
    return Range(value, 0, 86400, &profile->retrain_lo_s, &profile->retrain_hi_s);
  }
  if (name == "--retrain-max") {
    return Whole(value, 0, 20, &v) && (profile->retrain_max = static_cast<int>(v), true);
  }
  if (name == "--retrain-pause") {
    return Whole(value, 0, 60000, &v) && (s->retrain_pause_ms = static_cast<int>(v), true);
  }
  // An empty path means no log in LinkSettings, so an empty value is refused rather than quietly
  // turning the log off.
  if (name == "--log") return !value.empty() && (s->log_path = value, true);
  return false;
}

// Names the options that make sense only for dialled calls; Parse() refuses them without --at.
// Apart from --number, they are the ones Take() stores in a CallProfile, so a new profile field's
// option belongs here too. --protocol and --retrain-pause go into LinkSettings, hold for every
// number and are not checked.
bool IsCallOption(const std::string& name) {
  for (const char* call : {"--busy", "--no-answer", "--no-carrier", "--handshake", "--rates",
                           "--carrier-loss", "--carrier-loss-after", "--retrain",
                           "--retrain-after", "--retrain-max", "--number"}) {
    if (name == call) return true;
  }
  return false;
}

// Reads the command line into `s`; "" or the usage error.
std::string Parse(int argc, char** argv, LinkSettings* s, bool* help) {
  // Where call options are stored now: the default profile until the first --number, then the
  // latest number's own.
  CallProfile* profile = &s->profile;
  std::string call_option;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const size_t equals = name.find('=');
    // Accepts "--bps=2400" as well as "--bps 2400". Only the first equals sign splits, so a value
    // may contain others.
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    }
    const Option* o = Find(name);
    if (o == nullptr) return "unknown option " + name;
    // Ends the parse at once: arguments after --help are not looked at, but an error before it is
    // still reported.
    if (name == "--help") {
      *help = true;
      return "";
    }
    // The options without a value continue here, before the code below could take the next
    // argument as theirs.
    if (name == "--at") { s->at = true; continue; }
    if (name == "--auto-answer") { s->auto_answer = true; continue; }
    if (name == "--stats") { s->stats = true; continue; }
    // Tests for the equals sign and not for an empty value, so "--log=" is refused as empty
    // instead of swallowing the next argument.
    if (equals == std::string::npos) {
      if (i + 1 >= argc) return name + " needs a value: " + o->allowed;
      value = argv[++i];
    }
    // Only the first one is kept, to name it in the error. The check waits until after the loop
    // because --at may come later on the command line.
    if (IsCallOption(name) && call_option.empty()) call_option = name;
    if (name == "--number") {
      std::string digits;
      for (char c : value) {
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) {
          return name + " " + value + ": not allowed; " + o->allowed;
        }
      }
      if (value.empty()) return name + ": " + o->allowed;
      // The copy starts from the profile in use, which after an earlier --number is that number's
      // and not the default. With "--busy 0.2 --number 5 --busy 1 --number 7", number 7 starts
      // with busy at 1.
      s->numbers.emplace_back(value, *profile);
      // Taken afresh after each insertion, since a growing vector moves its elements and would
      // leave an older pointer dangling.
      profile = &s->numbers.back().second;
      continue;
    }
    if (!Take(name, value, s, profile)) {
      return name + " " + value + ": not allowed; " + o->allowed;
    }
  }
  if (!call_option.empty() && !s->at) return call_option + " needs --at (calls are dialled)";
  // The empty name stands for the default profile; no --number can be empty. The pointers stay
  // valid because s->numbers no longer grows.
  std::vector<std::pair<std::string, const CallProfile*>> all = {{"", &s->profile}};
  for (const auto& [number, p] : s->numbers) all.emplace_back(number, &p);
  for (const auto& [number, p] : all) {
    // Summed only now, when later options have replaced earlier ones. 0.5, 0.3 and 0.3 make 1.1
    // and are refused; the small margin lets through a sum meant to be exactly 1 that rounding put
    // just above it.
    if (p->busy + p->no_answer + p->no_carrier > 1 + 1e-9) {
      return "--busy, --no-answer and --no-carrier add up to more than 1" +
             (number.empty() ? std::string() : " for --number " + number);
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  LinkSettings s;
  bool help = false;
  if (const std::string error = Parse(argc, argv, &s, &help); !error.empty()) return Usage(error);
  if (help) return Help();
  // Comes before the paths are printed, since whoever reads them may send a stop signal straight
  // away.
  sim::InstallStopHandlers();
  sim::Link link(s);
  if (const std::string error = link.Open(); !error.empty()) {
    std::fprintf(stderr, "link_sim: %s\n", error.c_str());
    return 1;
  }
  // The paths are how a user finds the line: without them there is no run.
  if (std::printf("%s %s\n", link.path(0).c_str(), link.path(1).c_str()) < 0 ||
      std::fflush(stdout) != 0) {
    // The flush in the test above matters twice: output to a pipe is buffered, so without it the
    // reader would wait for the paths, and a full device would go unnoticed.
    std::fprintf(stderr, "link_sim: cannot write the paths to standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  // Returns on a stop signal, which is the normal end of a run and gives status 0.
  link.Run();
  return 0;
}
