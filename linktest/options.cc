#include "options.h"

#include <cerrno>
#include <cstdlib>

#include "results_table.h"

namespace linktest {
namespace {

constexpr int kSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

// A whole decimal number within [low, high], or false.
bool ParseNumber(const std::string& text, long long low, long long high, long long* value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

bool EndsWithTab(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return end == ".tab";
}

}  // namespace

std::string TableFileName(const std::string& output) {
  if (output.empty()) return "vantor.tab";
  return EndsWithTab(output) ? output : output + ".tab";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  std::vector<std::string> positional;
  std::string send_only;  // the last option given that only the sender takes
  auto fail = [&](const std::string& why) {
    parsed.error = why;
    return parsed;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool has_value = false;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      has_value = true;
    }
    auto take = [&](std::string* out) {
      if (has_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    auto number = [&](long long low, long long high, long long* v) {
      std::string text;
      if (!take(&text)) return std::string(arg + " needs a value");
      if (!ParseNumber(text, low, high, v)) {
        return arg + " takes a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not \"" + text + "\"";
      }
      return std::string();
    };
    long long v = 0;
    std::string why;
    if (arg == "-n" || arg == "--records" || arg == "--seed" || arg == "--title" ||
        arg == "--output" || arg == "-o")
      send_only = arg;
    if (arg == "-h" || arg == "--help") {
      o.mode = Options::Mode::kHelp;
      return parsed;
    } else if (arg == "--version") {
      o.mode = Options::Mode::kVersion;
      return parsed;
    } else if (arg == "--speed") {
      if (!(why = number(1, 460800, &v)).empty()) return fail(why);
      bool known = false;
      for (int s : kSpeeds) known = known || s == v;
      if (!known) {
        return fail("--speed must be one of 2400, 4800, 9600, 19200, 38400, 57600, 115200, "
                    "230400, 460800");
      }
      o.speed = static_cast<int>(v);
    } else if (arg == "--flow") {
      std::string flow;
      if (!take(&flow)) return fail("--flow needs a value");
      if (flow == "rtscts") {
        o.rts_cts = true;
      } else if (flow == "none") {
        o.rts_cts = false;
      } else {
        return fail("--flow is rtscts or none, not \"" + flow + "\"");
      }
    } else if (arg == "--dial") {
      if (!take(&o.dial) || o.dial.empty()) return fail("--dial needs a number");
      if (o.dial.find_first_of("\r\n") != std::string::npos) {
        return fail("--dial: the number holds a line end");
      }
    } else if (arg == "--answer-call") {
      if (has_value) return fail("--answer-call takes no value");
      o.answer_call = true;
    } else if (arg == "-n" || arg == "--records") {
      if (!(why = number(1, kMaxRecordsPerTransfer, &v)).empty()) return fail(why);
      o.count = static_cast<int>(v);
    } else if (arg == "--seed") {
      if (!(why = number(0, UINT32_MAX, &v)).empty()) return fail(why);
      o.seed = static_cast<uint32_t>(v);
    } else if (arg == "--title") {
      if (!take(&o.title)) return fail("--title needs a text");
    } else if (arg == "--output" || arg == "-o") {
      if (!take(&o.output) || o.output.empty()) return fail(arg + " needs a name");
    } else if (arg == "--timeout") {
      if (!(why = number(1, 3600, &v)).empty()) return fail(why);
      o.timeout_s = static_cast<int>(v);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return fail("say send or answer, and the port");
  if (positional[0] == "send") {
    o.mode = Options::Mode::kSend;
  } else if (positional[0] == "answer") {
    o.mode = Options::Mode::kAnswer;
  } else {
    return fail("the first word is send or answer, not \"" + positional[0] + "\"");
  }
  if (positional.size() < 2) return fail("which port? (a device path such as /dev/ttyUSB0)");
  if (positional.size() > 2) return fail("one port only: \"" + positional[2] + "\" is too many");
  o.port = positional[1];
  if (o.port.empty() || o.port[0] != '/') {
    return fail("the port is a device path such as /dev/ttyUSB0, not \"" + o.port + "\"");
  }
  if (!o.dial.empty() && o.answer_call) return fail("--dial and --answer-call exclude each other");
  if (o.mode == Options::Mode::kAnswer && !send_only.empty()) {
    return fail(send_only + " is for linktest send: the answer end takes the counts from the sender");
  }
  return parsed;
}

std::string HelpText() {
  return "linktest: measures a modem link and writes a results table for tabview.\n"
         "\n"
         "  linktest answer PORT [options]   on the far end: waits and responds\n"
         "  linktest send PORT [options]     on the near end: measures, writes the table\n"
         "\n"
         "PORT is a device path (/dev/ttyUSB0, /dev/ttyACM0, a pseudo-terminal).\n"
         "\n"
         "  --speed BPS      DTE speed: 2400, 4800, 9600, 19200 (default), 38400,\n"
         "                   57600, 115200, 230400 or 460800\n"
         "  --flow rtscts|none  hardware flow control (default rtscts)\n"
         "  --dial NUMBER    dial first (ATD), and hang up at the end\n"
         "  --answer-call    wait for RING and answer (ATA), or the modem's auto-answer\n"
         "  --timeout S      seconds without a reply, or with the port taking nothing\n"
         "                   (flow control held off), before giving up (default 30)\n"
         "send only:\n"
         "  -n N             records per transfer, 1 to " +
         std::to_string(kMaxRecordsPerTransfer) +
         " (default 32)\n"
         "  --seed N         seed of the record data (default 1)\n"
         "  --title TEXT     header line 1 (default \"Link test\" and the date)\n"
         "  --output NAME    the table, NAME.tab (default vantor.tab); never replaced\n"
         "\n"
         "  -h, --help       this text\n"
         "  --version        the version\n"
         "\n"
         "Without --dial or --answer-call the link must already be up (a null-modem\n"
         "cable, a call made by hand).  Exit status: 0 done, 1 the link failed the test,\n"
         "2 the port cannot be used, 3 the table cannot be written, 99 usage;\n"
         "128 + n after signal n.\n";
}

}  // namespace linktest
