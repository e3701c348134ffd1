/*
 * Turns the words of a linktest command line into an Options value or one line of usage error, and
 * builds the help text from the same table that drives the parsing. ParseOptions works in passes:
 * Scan collects the options without acting on them, TakeWords settles the role, each option's
 * apply function then writes its field, and Check judges the combination. The role must be known
 * before an option is applied, since it decides which options are allowed and what --arm means.
 * Errors travel up as strings, and an empty string means go on.
 */
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "results_table.h"

namespace linktest {
namespace {

// The roles, as bits, for the options each one takes.
enum : unsigned { kSend = 1, kAnswer = 2, kCampaign = 4, kReport = 8 };
// The roles that work on a port; report takes paths instead. kLink | kReport therefore stands for
// every role, and HelpText compares against just that value for its heading.
constexpr unsigned kLink = kSend | kAnswer | kCampaign;

static_assert(kMaxRecordsPerTransfer == 16380, "the help text of -n names it");

// The same list is spelled out in the help text and in the error of --speed, so a new speed goes
// into all three. One above 460800 also needs the upper bound in the --speed entry raised.
constexpr int kSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

// A whole decimal number within [low, high], or false.
bool ParseNumber(const std::string& text, long long low, long long high, long long* value) {
  // strtoll by itself would take leading blanks, a sign and trailing letters. Testing for digits
  // first refuses " 5", "+5", "-5" and "5x" alike.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a failure of this number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  // A number of 30 digits comes back as the largest long long with errno set, and is refused here.
  // On a refusal `*value` keeps what it held.
  if (errno != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

// "" with `*out` set, or the usage error for option `spelled`.
std::string Number(const std::string& spelled, const std::string& text, long long low,
                   long long high, long long* out) {
  if (ParseNumber(text, low, high, out)) return "";
  return spelled + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not \"" + text + "\"";
}

// The number is checked as a long long and only then narrowed. The cast checks nothing, so [low,
// high] has to lie within the range of T. On an error `*out` is left alone.
template <typename T>
std::string NumberInto(const std::string& spelled, const std::string& text, long long low,
                       long long high, T* out) {
  long long v = 0;
  std::string why = Number(spelled, text, low, high, &v);
  if (why.empty()) *out = static_cast<T>(v);
  return why;
}

// A carriage return ends a command line to the modem, so text such as "ATI6\rATH0" would arrive as
// two commands. Numbers to dial, arms and modem commands are tested with this.
bool HoldsLineEnd(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Shared by --init and --stats. Apart from the two refusals the text is taken as it stands; it is
// not checked for a leading AT.
std::string Command(const std::string& spelled, const std::string& text, std::string* out) {
  if (text.empty()) return spelled + " needs a command";
  if (HoldsLineEnd(text)) return spelled + ": the command holds a line end";
  *out = text;
  return "";
}

// Upper case counts too, so "RUN.TAB" passes. The letters are folded by hand, 32 being the
// distance from 'A' to 'a' in ASCII, which keeps the result independent of the locale.
bool EndsWithTab(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return end == ".tab";
}

using Apply = std::string (*)(Options& o, const std::string& spelled, const std::string& value);

// One option: its names, the roles that take it, its help text and what
// it does.  `value` names its value in the help text (nullptr: none);
// `needs` ends "SPELLED needs ..." when the value is missing.
struct Entry {
  // The long name, without its dashes. Scan and Check also recognise some options by this text, so
  // a renamed entry must be renamed there as well.
  const char* name;
  // 0 when the option has no letter; ValueOf then makes up a code from the row's index.
  char short_name;
  const char* value;
  // Null in the rows where `value` is null: an option without a value cannot lack one.
  const char* needs;
  // Role bits. An option given to a role outside them is refused before its value is looked at.
  unsigned roles;
  const char* help;
  // Null for help and version, which end the scan before they could be applied. Any other row
  // needs a function, because ParseOptions calls it without a test.
  Apply apply;
};

// The row order is the order of the help text, where a heading is printed whenever `roles` differs
// from the row before. Rows for the same roles should stand together; --json, apart from --arm,
// gets the same heading a second time. Parsing does not depend on the order, as the codes are
// worked out from the index on each run.
const Entry kEntries[] = {
    {"help", 'h', nullptr, nullptr, kLink | kReport, "this text", nullptr},
    {"version", 0, nullptr, nullptr, kLink | kReport, "the version", nullptr},
    {"speed", 0, "BPS", "a value", kLink,
     "DTE speed: 2400, 4800, 9600, 19200 (default), 38400,\n57600, 115200, 230400 or 460800",
     [](Options& o, const std::string& s, const std::string& v) {
       long long n = 0;
       // Two checks give two messages: "fast" is told that a whole number is wanted, while 1200
       // passes the range and is then refused with the list of speeds.
       if (std::string why = Number(s, v, 1, 460800, &n); !why.empty()) return why;
       for (int known : kSpeeds) {
         if (known == n) {
           o.speed = known;
           return std::string();
         }
       }
       return std::string(
           "--speed must be one of 2400, 4800, 9600, 19200, 38400, 57600, 115200, "
           "230400, 460800");
     }},
    {"flow", 0, "rtscts|none", "a value", kLink, "hardware flow control (default rtscts)",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v != "rtscts" && v != "none") return s + " is rtscts or none, not \"" + v + "\"";
       o.rts_cts = v == "rtscts";
       return std::string();
     }},
    {"timeout", 0, "S", "a value", kLink,
     "seconds without a reply, or with the port taking nothing\n"
     "(flow control held off), before giving up (default 30)",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 1, 3600, &o.timeout_s);
     }},
    {"dial", 0, "NUMBER", "a number", kSend | kAnswer,
     "dial first (ATD), and hang up at the end",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a number";
       if (HoldsLineEnd(v)) return s + ": the number holds a line end";
       o.dial = v;
       return std::string();
     }},
    {"answer-call", 0, nullptr, nullptr, kSend | kAnswer,
     "wait for RING and answer (ATA), or the modem's auto-answer",
     [](Options& o, const std::string&, const std::string&) {
       o.answer_call = true;
       return std::string();
     }},
    {"records", 'n', "N", "a value", kSend | kCampaign,
     "records per transfer, 1 to 16380 (default 32; campaign 8)",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 1, kMaxRecordsPerTransfer, &o.count);
     }},
    {"seed", 0, "N", "a value", kSend | kCampaign,
     "seed of the record data (default 1); a campaign's order too",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 0, UINT32_MAX, &o.seed);
     }},
    {"title", 0, "TEXT", "a text", kSend,
     "header line 1 (default \"Link test\" and the date)",
     [](Options& o, const std::string&, const std::string& v) {
       o.title = v;
       return std::string();
     }},
    {"output", 'o', "NAME", "a name", kSend,
     "the table, NAME.tab (default vantor.tab); never replaced",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a name";
       o.output = v;
       return std::string();
     }},
    {"arm", 0, "NAME=NUMBER[,INIT]", "a value", kCampaign | kReport,
     "campaign: an arm, its number and its own init string\n"
     "(from the first \",AT\"); repeat for each arm.\n"
     "report: NAME=TABLE,TABLE... the tables of one arm",
     [](Options& o, const std::string& s, const std::string& v) {
       // One option with two meanings. For report the text is kept whole and only the '=' is asked
       // for; for a campaign it is taken apart by ParseArm. This relies on TakeWords having set
       // the mode already.
       if (o.mode == Options::Mode::kReport) {
         if (v.find('=') == std::string::npos) return s + " is NAME=TABLE,TABLE..., not \"" + v + "\"";
         o.report_arms.push_back(v);
         return std::string();
       }
       ArmOption arm;
       if (std::string why = ParseArm(v, &arm); !why.empty()) return s + ": " + why;
       // Names are compared exactly, so "v34" and "V34" are two arms.
       for (const ArmOption& a : o.arms) {
         if (a.name == arm.name) return s + ": two arms are named \"" + arm.name + "\"";
       }
       o.arms.push_back(arm);
       return std::string();
     }},
    {"calls", 0, "N", "a value", kCampaign | kAnswer,
     "campaign: calls per arm (default 10);\n"
     "answer --answer-call: calls to answer one after the other",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 1, 1000000, &o.calls);
     }},
    {"init", 0, "AT...", "a command", kCampaign,
     "sent after ATE0Q0V1 before every call (must draw OK)",
     [](Options& o, const std::string& s, const std::string& v) {
       return Command(s, v, &o.init);
     }},
    {"stats", 0, "COMMAND", "a command", kCampaign,
     "after every call that reached CONNECT (repeatable:\n--stats ATI6 --stats ATI11)",
     [](Options& o, const std::string& s, const std::string& v) {
       // Read into a local first, so that only an accepted command joins the list. Repeats are
       // kept, in the order given.
       std::string command;
       if (std::string why = Command(s, v, &command); !why.empty()) return why;
       o.stats.push_back(command);
       return std::string();
     }},
    {"pause", 0, "S", "a value", kCampaign, "seconds between calls (default 5)",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 0, 86400, &o.pause_s);
     }},
    {"order", 0, "shuffled|fixed", "a value", kCampaign,
     "the arms' order in each round (default shuffled by --seed)",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v != "shuffled" && v != "fixed") return s + " is shuffled or fixed, not \"" + v + "\"";
       o.fixed_order = v == "fixed";
       return std::string();
     }},
    {"connect-timeout", 0, "S", "a value", kCampaign,
     "seconds from the dial to CONNECT (default 60)",
     [](Options& o, const std::string& s, const std::string& v) {
       return NumberInto(s, v, 1, 3600, &o.connect_timeout_s);
     }},
    {"dir", 0, "DIR", "a folder", kCampaign,
     "the campaign's folder, made new (default campaign-DATE-TIME)",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a folder";
       o.dir = v;
       return std::string();
     }},
    {"resume", 0, "DIR", "a folder", kCampaign,
     "goes on with the campaign in DIR, to its planned count",
     [](Options& o, const std::string& s, const std::string& v) {
       // An empty folder name has to be refused here, because Check reads an empty `resume` or
       // `summary` as the option not being given.
       if (v.empty()) return s + " needs a folder";
       o.resume = v;
       return std::string();
     }},
    {"summary", 0, "DIR", "a folder", kCampaign,
     "the per-arm table of the campaign in DIR (finished or not)",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a folder";
       o.summary = v;
       return std::string();
     }},
    {"json", 0, nullptr, nullptr, kCampaign | kReport,
     "campaign --summary, report: one JSON document instead",
     [](Options& o, const std::string&, const std::string&) {
       o.json = true;
       return std::string();
     }},
    {"forever", 0, nullptr, nullptr, kAnswer,
     "with --answer-call: answer calls until a signal",
     [](Options& o, const std::string&, const std::string&) {
       o.forever = true;
       return std::string();
     }},
    {"log", 0, "FILE", "a file", kAnswer, "one JSON line per call answered, appended",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a file";
       o.log = v;
       return std::string();
     }},
    {"html", 0, "FILE", "a file", kReport, "the report as one HTML page",
     [](Options& o, const std::string& s, const std::string& v) {
       if (v.empty()) return s + " needs a file";
       o.html = v;
       return std::string();
     }},
};

constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0];

// getopt_long's value for entry `i`: its letter, else 256 + i.
int ValueOf(int i) { return kEntries[i].short_name ? kEntries[i].short_name : 256 + i; }

// The way back from ValueOf. Codes from 256 up cannot collide with a letter: -n is the code of
// 'n', while --speed, row 2 counted from 0, is 258. A code that belongs to no row gives -1.
int EntryOf(int value) {
  for (int i = 0; i < kEntryCount; ++i) {
    if (ValueOf(i) == value) return i;
  }
  return -1;
}

// Help and version have no bit and give 0; ParseOptions returns for them before it asks.
unsigned RoleBit(Options::Mode mode) {
  switch (mode) {
    case Options::Mode::kSend: return kSend;
    case Options::Mode::kAnswer: return kAnswer;
    case Options::Mode::kCampaign: return kCampaign;
    case Options::Mode::kReport: return kReport;
    default: return 0;
  }
}

// "send", "send or campaign", "send, answer or campaign".
std::string RoleNames(unsigned roles) {
  std::vector<std::string> names;
  const char* const kNames[] = {"send", "answer", "campaign", "report"};
  // kNames stands in the order of the role bits, so bit i belongs to word i: 5, which is kSend |
  // kCampaign, gives "send or campaign".
  for (int i = 0; i < 4; ++i) {
    if (roles & (1u << i)) names.push_back(kNames[i]);
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// An option as it came: the entry, how it was spelled, its value.
struct Given {
  // An index into kEntries.
  int entry;
  // With its dashes, ready for a message. It is built from the table, so a shortened "--rec" that
  // getopt_long accepts is still reported as "--records".
  std::string spelled;
  // Empty for an option that takes no value, and also for one given an empty value; the apply
  // functions that need text test for that.
  std::string value;
};

// Reads the options with getopt_long into `given` and the other words
// into `words`.  Returns "" or the usage error.
std::string Scan(const std::vector<std::string>& args, std::vector<Given>* given,
                 std::vector<std::string>* words, bool* help, bool* version) {
  // The leading colon makes getopt_long return ':' for a missing value and leaves '?' for the
  // other errors. Without it the two could not be told apart below.
  std::string short_options = ":";
  std::vector<option> long_options;
  for (int i = 0; i < kEntryCount; ++i) {
    const Entry& e = kEntries[i];
    if (e.short_name) {
      short_options += e.short_name;
      if (e.value) short_options += ':';
    }
    // With a null flag pointer getopt_long returns the code from ValueOf itself, so long and short
    // spellings of an option arrive as the same number.
    long_options.push_back({e.name, e.value ? required_argument : no_argument, nullptr,
                            ValueOf(i)});
  }
  // getopt_long finds the end of the table by this row of zeros.
  long_options.push_back({nullptr, 0, nullptr, 0});
  // getopt_long skips the first argument as the program's name, so one is put in front.
  std::vector<std::string> storage = {"linktest"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `storage`, which must be complete before this loop and must not grow
  // afterwards. getopt_long may reorder the pointers but leaves the strings as they are.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  // 0 rather than 1 also resets what glibc remembers between calls, such as its place inside a
  // group of letters, so that a second parse in one process starts clean. This state is global, so
  // two scans cannot run at the same time.
  optind = 0;  // a fresh scan (glibc)
  // Stops getopt_long from printing messages of its own; the error goes back as a string instead.
  opterr = 0;
  int index = -1;
  for (;;) {
    // getopt_long writes the index for long options only. Left over from an earlier --seed, it
    // would make a following -n look like a long option.
    index = -1;
    const int c = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(),
                              &index);
    if (c == -1) break;
    // The argument just read. It is needed for an unknown long option, for which optopt is 0 and
    // holds no letter to report.
    const std::string last = optind - 1 < argc && optind >= 1 ? argv[optind - 1] : "";
    if (c == '?' || c == ':') {
      const int e = EntryOf(optopt);
      // An unknown letter is named from optopt. An unknown long option is cut at its '=', so
      // "--spede=9600" is reported as "--spede".
      if (e < 0) {
        return "unknown option " +
               (optopt ? std::string("-") + static_cast<char>(optopt) : last.substr(0, last.find('=')));
      }
      // The index is not relied on after an error, so the spelling is judged by whether the
      // argument began with two dashes.
      const std::string spelled = kEntries[e].short_name && last.rfind("--", 0) != 0
                                      ? std::string("-") + kEntries[e].short_name
                                      : std::string("--") + kEntries[e].name;
      if (c == ':') return spelled + " needs " + kEntries[e].needs;
      // With ':' dealt with, a '?' for a known option means a value was attached to one that takes
      // none, as in "--json=1".
      return spelled + " takes no value";
    }
    const int e = EntryOf(c);
    const std::string spelled = index >= 0 ? std::string("--") + kEntries[e].name
                                           : std::string("-") + kEntries[e].short_name;
    // Help and version end the scan at once: what follows is not read and the options before are
    // dropped. So "--help --bogus" shows the help, while "--bogus --help" is an error.
    if (std::strcmp(kEntries[e].name, "help") == 0) {
      *help = true;
      return "";
    }
    if (std::strcmp(kEntries[e].name, "version") == 0) {
      *version = true;
      return "";
    }
    given->push_back({e, spelled, optarg ? optarg : ""});
  }
  // By default getopt_long moves the plain words behind the options, so they start at optind
  // wherever they stood. Whatever follows "--" is a word too.
  for (int i = optind; i < argc; ++i) words->push_back(argv[i]);
  return "";
}

// The role and the device path, from the words.
std::string TakeWords(const std::vector<std::string>& words, Options* o) {
  if (words.empty()) return "say send, answer, campaign or report, and the port";
  const std::string& role = words[0];
  if (role == "send") o->mode = Options::Mode::kSend;
  else if (role == "answer") o->mode = Options::Mode::kAnswer;
  else if (role == "campaign") o->mode = Options::Mode::kCampaign;
  else if (role == "report") o->mode = Options::Mode::kReport;
  else return "the first word is send, answer, campaign or report, not \"" + role + "\"";
  // Report takes one path or more as they come; the rule that a port starts with '/' is not
  // applied to them.
  if (o->mode == Options::Mode::kReport) {
    o->paths.assign(words.begin() + 1, words.end());
    if (o->paths.empty()) return "report: which campaign folder or tables?";
    return "";
  }
  if (words.size() > 2) return "one port only: \"" + words[2] + "\" is too many";
  if (words.size() < 2) return "";  // told after the options (campaign --resume, --summary)
  o->port = words[1];
  // Refusing an empty word matters to Check: after this, an empty port can only mean that none was
  // given.
  if (o->port.empty() || o->port[0] != '/') {
    return "the port is a device path such as /dev/ttyUSB0, not \"" + o->port + "\"";
  }
  return "";
}

// What a role's options must agree on, once all are read.
std::string Check(const Options& o, const std::vector<Given>& given) {
  // Kept because the values cannot show whether an option was given: a typed --calls 10 looks the
  // same as the default.
  std::set<std::string> names;
  for (const Given& g : given) names.insert(kEntries[g.entry].name);
  const bool no_port_needed =
      o.mode == Options::Mode::kCampaign && (!o.resume.empty() || !o.summary.empty());
  // A campaign's --resume and --summary work from a folder, so for them a missing port is no error
  // here.
  if (o.port.empty() && !no_port_needed && o.mode != Options::Mode::kReport) {
    return "which port? (a device path such as /dev/ttyUSB0)";
  }
  if (!o.dial.empty() && o.answer_call) return "--dial and --answer-call exclude each other";
  if (o.mode == Options::Mode::kAnswer) {
    if ((names.count("calls") || o.forever) && !o.answer_call) {
      return std::string(o.forever ? "--forever" : "--calls") +
             " is for a station that answers its calls: add --answer-call";
    }
    if (names.count("calls") && o.forever) return "--calls and --forever exclude each other";
  }
  // From here on the rules concern a campaign alone.
  if (o.mode != Options::Mode::kCampaign) return "";
  if (!o.resume.empty() && !o.summary.empty()) return "--resume and --summary exclude each other";
  if (!o.resume.empty() || !o.summary.empty()) {
    const std::string which = o.resume.empty() ? "--summary" : "--resume";
    // The first option that does not belong is named as it was spelled: "--resume DIR -n 4"
    // complains of -n. --json passes with --summary but not with --resume.
    for (const Given& g : given) {
      const std::string name = kEntries[g.entry].name;
      if (name == "resume" || name == "summary" || (name == "json" && which == "--summary")) {
        continue;
      }
      return which + " takes the campaign's own settings from its folder: " + g.spelled +
             " cannot be given with it";
    }
    // --resume, unlike --summary, may be given a port.
    if (which == "--summary" && !o.port.empty()) return "--summary takes a folder, not a port";
    return "";
  }
  // Reached only without --summary, as that case has returned above.
  if (o.json) return "--json is for campaign --summary DIR";
  if (o.arms.empty()) return "campaign: give at least one --arm NAME=NUMBER";
  return "";
}

}  // namespace

// An ending other than .tab is kept and added to: "run" gives "run.tab", "run.txt" gives
// "run.txt.tab", and "RUN.TAB" stays.
std::string TableFileName(const std::string& output) {
  if (output.empty()) return "vantor.tab";
  return EndsWithTab(output) ? output : output + ".tab";
}

// Fills `*arm` as it goes, so after an error it may be half written; --arm parses into a local and
// drops it then. The text splits at the first '=', and any later '=' stays in the number or the
// init string.
std::string ParseArm(const std::string& text, ArmOption* arm) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    return "an arm is NAME=NUMBER[,INIT], not \"" + text + "\"";
  }
  arm->name = text.substr(0, equals);
  if (arm->name.size() > 40 ||
      arm->name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789-_") != std::string::npos) {
    return "an arm's name is up to 40 letters, digits, '-' or '_', not \"" + arm->name + "\"";
  }
  std::string rest = text.substr(equals + 1);
  arm->init.clear();
  // A comma is also a pause in a dial string, so only a comma followed by AT, in either case of
  // letters, ends the number. "far=9,5551234,AT&F" passes over the comma before 5551234 and gives
  // the number "9,5551234" and the init string "AT&F".
  for (size_t comma = rest.find(','); comma != std::string::npos;
       comma = rest.find(',', comma + 1)) {
    // The size test keeps both look-aheads inside the string: "5551234,A" is all number, while
    // "5551234,AT" has the init string "AT".
    if (comma + 2 < rest.size() && (rest[comma + 1] == 'A' || rest[comma + 1] == 'a') &&
        (rest[comma + 2] == 'T' || rest[comma + 2] == 't')) {
      // The init string is copied out before the number is cut short, since both come from `rest`.
      arm->init = rest.substr(comma + 1);
      rest.resize(comma);
      break;
    }
  }
  arm->number = rest;
  // Tested after the split, so that "far=,ATZ", which has an init string but no number, is caught
  // too.
  if (arm->number.empty()) return "arm \"" + arm->name + "\" has no number";
  // The whole text is searched, which covers the number and the init string in one test.
  if (HoldsLineEnd(text)) return "arm \"" + arm->name + "\" holds a line end";
  return "";
}

// With an error set, the options may be partly filled, so `error` is to be looked at first.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  std::vector<Given> given;
  std::vector<std::string> words;
  bool help = false, version = false;
  if (std::string why = Scan(args, &given, &words, &help, &version); !why.empty()) {
    parsed.error = why;
    return parsed;
  }
  // Comes before the words are read, so that help and version need neither role nor port.
  if (help || version) {
    o.mode = help ? Options::Mode::kHelp : Options::Mode::kVersion;
    return parsed;
  }
  if (std::string why = TakeWords(words, &o); !why.empty()) {
    parsed.error = why;
    return parsed;
  }
  bool count_given = false;
  // Options are applied in the order given, so the last of a repeated single value wins, while
  // --stats and --arm add to their lists.
  for (const Given& g : given) {
    const Entry& e = kEntries[g.entry];
    // The role is tested before the value: "report --speed fast" is told that --speed is not for
    // report, not that "fast" is no number.
    if (!(e.roles & RoleBit(o.mode))) {
      parsed.error = g.spelled + " is for linktest " + RoleNames(e.roles) +
                     ", not for linktest " + RoleNames(RoleBit(o.mode));
      return parsed;
    }
    if (std::string why = e.apply(o, g.spelled, g.value); !why.empty()) {
      parsed.error = why;
      return parsed;
    }
    // Remembered so that a campaign's own default of 8 replaces only a count that was not given; a
    // typed -n 32 stays 32.
    count_given = count_given || e.short_name == 'n';
  }
  if (o.mode == Options::Mode::kCampaign && !count_given) o.count = 8;
  if (o.mode == Options::Mode::kAnswer) {
    bool calls_given = false;
    for (const Given& g : given) calls_given = calls_given || std::strcmp(kEntries[g.entry].name, "calls") == 0;
    // --calls starts at 1, so 0 cannot be typed and stays distinct from any count that was asked
    // for.
    if (!calls_given) o.calls = 0;  // one call, as without a station
  }
  parsed.error = Check(o, given);
  return parsed;
}

std::string HelpText() {
  std::string text =
      "linktest: measures a modem link and writes a results table for tabview.\n"
      "\n"
      "  linktest answer PORT [options]   on the far end: waits and responds\n"
      "  linktest send PORT [options]     on the near end: measures, writes the table\n"
      "  linktest campaign PORT --arm NAME=NUMBER[,INIT]... [options]\n"
      "                                   calls after calls over the arms, a table each\n"
      "  linktest campaign --resume DIR   goes on with a campaign that was stopped\n"
      "  linktest campaign --summary DIR [--json]   the figures of each arm\n"
      "  linktest report DIR|TABLE... [options]     a report of a campaign or tables\n"
      "\n"
      "PORT is a device path (/dev/ttyUSB0, /dev/ttyACM0, a pseudo-terminal).\n";
  // No row has 0 as its roles, so the first row gets a heading.
  unsigned shown = 0;
  for (const Entry& e : kEntries) {
    if (e.roles != shown) {
      shown = e.roles;
      text += "\n" + (e.roles == (kLink | kReport) ? std::string("every role") : RoleNames(e.roles)) + ":\n";
    }
    std::string left = "  ";
    if (e.short_name) left += std::string("-") + e.short_name + ", ";
    left += std::string("--") + e.name;
    if (e.value) left += std::string(" ") + e.value;
    const char* help = e.help;
    // The help column starts at 21, and a left part of up to 19 characters leaves two blanks
    // before it. "  -n, --records N" has 17 and shares its line; "  --connect-timeout S" has 21
    // and stands on a line of its own, with blanks in its place for the help below.
    if (left.size() > 19) {
      text += left + "\n";
      left.clear();
    }
    left.resize(21, ' ');
    // Prints the help text line by line, each further line indented to the same column. The step
    // goes past the line end if there is one; after the last line it lands on the closing zero,
    // which ends the loop.
    for (const char* line = help; *line;) {
      const char* end = std::strchr(line, '\n');
      const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
      text += left + std::string(line, n) + "\n";
      left.assign(21, ' ');
      line += n + (end ? 1 : 0);
    }
  }
  text +=
      "\n"
      "Without --dial or --answer-call the link must already be up (a null-modem\n"
      "cable, a call made by hand).  Exit status: 0 done, 1 the link failed the test,\n"
      "2 the port cannot be used, 3 the table or folder cannot be written, 99 usage;\n"
      "128 + n after signal n.  A campaign ends 0 when it made its planned calls,\n"
      "whatever their outcomes.\n";
  return text;
}

}  // namespace linktest
