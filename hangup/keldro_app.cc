/*
 * Turns the command line, DTE and COMA into a StartupChoice, then acts on it: shows a text,
 * reports an error, or opens the port and hands it to HangUp. ReadStartup does the checking
 * without printing, and KeldroMain does the output and picks the exit status.
 */
#include "keldro_app.h"

#include "exit_status.h"
#include "hangup_procedure.h"
#include "keldro_help.h"
#include "leading_integer.h"

namespace keldro {
namespace {

constexpr int32_t kSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::string_view kOwnError = "KELDRO: ";

}  // namespace

StartupChoice ReadStartup(const Invocation& invocation) {
  StartupChoice choice;
  // The kind starts as kUsage, so an early return with the choice untouched asks for the usage
  // note.
  if (invocation.args.empty()) return choice;
  if (invocation.args.size() == 1) {
    const std::string& only = invocation.args[0];
    if (only == "--help" || only == "-h") choice.kind = StartupChoice::kHelp;
    if (only == "--version") choice.kind = StartupChoice::kVersion;
    if (choice.kind != StartupChoice::kUsage) return choice;
  }
  const int64_t number = LeadingInteger(invocation.args[0]);
  // Checked at 64 bits before the narrowing below, so 4294967299 (2^32 + 3) is refused and not
  // taken for 3.
  if (number < 1 || number > 8) return choice;
  // Stored from zero: argument "3" gives 2.
  choice.port.number = static_cast<int16_t>(number - 1);

  // The whole value is compared, so that 2400 + 65536 (or + 2^32) is no
  // 2400 in disguise.
  const int64_t speed =
      invocation.dte ? LeadingInteger(*invocation.dte) : kDefaultSpeed;
  // Assumed bad until a table entry matches; 14400 matches none and stays kBadSpeed.
  choice.kind = StartupChoice::kBadSpeed;
  for (int32_t allowed : kSpeeds) {
    if (speed == allowed) {
      choice.kind = StartupChoice::kRun;
      choice.speed = allowed;
    }
  }
  if (choice.kind != StartupChoice::kRun) return choice;

  const std::optional<PortAddress> where =
      ReadComa(choice.port.number, invocation.coma);
  if (!where) {
    choice.kind = StartupChoice::kBadComa;
    return choice;
  }
  // Replaces the whole address, number included, with what ReadComa made of the number and COMA.
  choice.port = *where;
  return choice;
}

int KeldroMain(const Invocation& invocation, PortOpener& opener, Timer& timer,
               Keyboard& keyboard, Console& console) {
  const StartupChoice choice = ReadStartup(invocation);
  // Help and version return before the banner is printed.
  if (choice.kind == StartupChoice::kHelp) {
    console.Text(HelpText());
    return kExitShown;
  }
  if (choice.kind == StartupChoice::kVersion) {
    console.Text(VersionText());
    return kExitShown;
  }
  console.Line("Keldro version 2.0  Copyright (C) the Keldro authors. "
               "All rights reserved.");
  console.Line("");
  switch (choice.kind) {
    case StartupChoice::kUsage:
      console.Line("KELDRO port_no   as in KELDRO 3");
      console.Line(
          "  note: to use a non-standard port set COMA as in SET COMA=3f8,2");
      return kExitUsage;
    case StartupChoice::kBadSpeed:
      console.ErrorLine("Environment DTE Not set correctly.");
      console.ErrorLine(
          "Use on of 2400, 4800, 9600, 19200, 38400, 57600, 115200");
      return kExitUsage;
    case StartupChoice::kBadComa:
      console.ErrorLine(std::string(kOwnError) +
                        MalformedComaText(invocation.coma.value_or("")));
      return kExitUsage;
    // Help and version have already returned, so only kRun gets past the switch to the open.
    case StartupChoice::kHelp:
    case StartupChoice::kVersion:
    case StartupChoice::kRun:
      break;
  }
  const OpenOutcome opened = opener.Open(choice.port, choice.speed);
  if (!opened.port) {
    console.ErrorLine(std::string(kOwnError) + opened.status.message());
    return kExitPortUnavailable;
  }
  // The port is passed by dereferencing opened.port, so opened has to stay in scope until HangUp
  // returns.
  return HangUp({*opened.port, timer, keyboard, console});
}

}  // namespace keldro
