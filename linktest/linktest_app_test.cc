// Whole runs of linktest send and answer on fakes.
#include "linktest_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "answerer.h"
#include "exit_codes.h"
#include "sender.h"
#include "table/table_format.h"
#include "testing/fake_link.h"
#include "testing/fake_services.h"

namespace linktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace linktest::testing;

// A send run against a real Answerer, joined by a fake link on a virtual clock. Serves one run:
// the run takes the port over from the opener and destroys it on return, so a test uses `port`
// only before calling Run.
struct App {
  explicit App(LineModel line = {}) : signals(clock) {
    // `line` shapes what the run sends to the far end; the replies travel on a default line.
    auto link = std::make_unique<FakeLinkPort>(clock, &far, line, LineModel{});
    port = link.get();
    opener.port = std::move(link);
  }
  // Parses `args` as the command line would be, then runs them. The fixed date goes into the
  // default title, which keeps the table's first line predictable.
  AppResult Run(std::vector<std::string> args) {
    ParsedOptions parsed = ParseOptions(args);
    EXPECT_EQ(parsed.error, "");
    AppServices services{opener, clock, signals, console, files, "2024-05-01 14:03"};
    return RunLinktest(parsed.options, services);
  }
  // The order of the members matters: signals and the link refer to the clock, and the link to
  // `far`, so both are built first and destroyed last.
  VirtualClock clock;
  Answerer far{AnswererSettings{}, [](std::string) {}};
  FakeLinkPort* port = nullptr;
  FakeOpener opener;
  FakeSignals signals;
  FakeConsole console;
  FakeTableFiles files;
};

TEST(AppTest, ARunWritesTheTableAndSaysWhereItIs) {
  App app;
  const AppResult r = app.Run({"send", "/dev/ttyUSB0", "-n", "3", "--output", "run1"});
  EXPECT_EQ(r.exit_status, kExitDone);
  EXPECT_TRUE(app.console.errors.empty());
  EXPECT_EQ(app.opener.path, "/dev/ttyUSB0");
  ASSERT_EQ(app.files.files.count("run1.tab"), 1u);
  const std::string& table = app.files.files["run1.tab"];
  // A header of 240 bytes, then 8 bytes for each record: two transfers of 3 records and 6 more
  // stamps make 12 records, 336 bytes in all.
  EXPECT_EQ(table.size(), 240u + (2 * 3 + 6) * 8);
  EXPECT_EQ(table.substr(0, 26), "Link test 2024-05-01 14:03");
  // The header's lines are 80 bytes wide, so the second one, about the link, starts at offset 80.
  EXPECT_EQ(table.substr(80, 36), "direct link, DTE 19200 bps, RTS/CTS ");
  // With 12 records, index 11 is the last; its being filled shows that the stamps reach to the end
  // of the run.
  EXPECT_EQ(tabview::RecordAt(table, 11).code(), "EJI");
  EXPECT_GT(tabview::RecordAt(table, 11).stamp, 0);
  EXPECT_EQ(app.console.notes.back(), "Table written to run1.tab: \"tabview run1\" shows it.");
  // Without a terminal a phase is noted only when it differs from the one last shown, so the many
  // ticks of a phase give a single line.
  EXPECT_THAT(app.console.progress,
              ElementsAre("progress: hello", "progress: compressible", "progress: incompressible",
                          "progress: turnaround", "progress: goodbye"));
}

TEST(AppTest, AnExistingTableIsLeftAloneAndNothingIsSent) {
  App app;
  // The default name is vantor.tab. The file is found in capitals too, and the message names it as
  // it stands in the folder.
  app.files.files["VANTOR.TAB"] = "last run";
  const AppResult r = app.Run({"send", "/dev/ttyUSB0"});
  EXPECT_EQ(r.exit_status, kExitTableUnusable);
  // The check comes before the port is opened, so a refusal disturbs neither the line nor a modem
  // on it.
  EXPECT_EQ(app.opener.opened, 0);
  EXPECT_EQ(app.files.files["VANTOR.TAB"], "last run");
  ASSERT_EQ(app.console.errors.size(), 1u);
  EXPECT_THAT(app.console.errors[0],
              HasSubstr("linktest: VANTOR.TAB already exists; the last run may not be saved yet"));
  EXPECT_THAT(app.console.errors[0], HasSubstr("--output NAME"));
  // A named table is not the one tabview's save dialogue keeps.
  App named;
  named.files.files["run1.tab"] = "last run";
  EXPECT_EQ(named.Run({"send", "/dev/ttyUSB0", "--output", "run1"}).exit_status,
            kExitTableUnusable);
  ASSERT_EQ(named.console.errors.size(), 1u);
  EXPECT_EQ(named.console.errors[0],
            "linktest: run1.tab already exists and is never replaced: give another "
            "--output NAME");
}

TEST(AppTest, FailuresAreOneLineAndLeaveNoTable) {
  {
    App app;
    app.opener.error = "cannot open /dev/ttyUSB0: Device or resource busy";
    EXPECT_EQ(app.Run({"send", "/dev/ttyUSB0"}).exit_status, kExitPortUnusable);
    EXPECT_THAT(app.console.errors,
                ElementsAre("linktest: cannot open /dev/ttyUSB0: Device or resource busy"));
  }
  {
    LineModel damaged;
    // Flips one bit of byte 3000 of the whole stream, however the link cuts it up: `before` counts
    // the bytes of earlier chunks, so a chunk of 200 bytes after 2900 is hit at its index 100.
    // After the 14 bytes of HELLO each record frame takes 1033, so record 3 covers bytes 2080 to
    // 3112 and is the one damaged.
    damaged.damage = [](std::string& chunk, int64_t before) {
      if (before <= 3000 && before + static_cast<int64_t>(chunk.size()) > 3000) {
        chunk[3000 - before] ^= 4;
      }
    };
    App app(damaged);
    EXPECT_EQ(app.Run({"send", "/dev/ttyUSB0", "-n", "4"}).exit_status, kExitLinkFailed);
    // The fake keeps the reservation among its files as well, so an empty map shows that it was
    // discarded too.
    EXPECT_TRUE(app.files.files.empty());
    ASSERT_EQ(app.console.errors.size(), 1u);
    EXPECT_THAT(app.console.errors[0],
                HasSubstr("linktest: record 3 of 4 (compressible): the far end received it changed"));
    EXPECT_THAT(app.console.errors[0], HasSubstr("; no table written"));
  }
  {
    App app;
    // Two seconds in, the first transfer is still running: 32 records at 1,000 bytes/s take over
    // 33 s. The measuring is incomplete, so the lost device is a failure here, unlike one lost
    // during the goodbye.
    app.port->VanishAt(app.clock.NowMs() + 2000);
    EXPECT_EQ(app.Run({"send", "/dev/ttyUSB0"}).exit_status, kExitLinkFailed);
    // The port's failure is told first and the missing table in a line of its own, so only the
    // first line is matched here.
    EXPECT_THAT(app.console.errors[0], HasSubstr("/dev/ttyUSB0: the device has gone away"));
    EXPECT_TRUE(app.files.files.empty());
  }
}

TEST(AppTest, ASignalEndsTheRunWithoutATable) {
  App app;
  app.signals.at = app.clock.NowMs() + 3000;
  app.signals.signal = 15;
  const AppResult r = app.Run({"send", "/dev/ttyUSB0"});
  // The status follows the shell's custom of 128 plus the signal number, here 143; `signal` is set
  // as well so that the program can end by the signal itself.
  EXPECT_EQ(r.exit_status, 128 + 15);
  EXPECT_EQ(r.signal, 15);
  EXPECT_TRUE(app.files.files.empty());
  EXPECT_THAT(app.console.errors,
              ElementsAre("linktest: stopped by SIGTERM during the run; no table written"));
}

// Ctrl-C: what was measured so far is told, and the far end hears the
// run failed instead of waiting out its time-out.
TEST(AppTest, AStopSaysWhatWasMeasuredAndTellsTheFarEnd) {
  LineModel fast;
  // Ten times the default rate: a record takes about 0.1 s, so several are complete when the
  // signal comes after 1 s and there is a rate to tell.
  fast.bytes_per_ms = 10;
  App app(fast);
  app.signals.at = app.clock.NowMs() + 1000;  // some records into the first transfer
  app.signals.signal = 2;
  const AppResult r = app.Run({"send", "/dev/ttyUSB0"});
  EXPECT_EQ(r.exit_status, 128 + 2);
  EXPECT_TRUE(app.files.files.empty());
  // The number of records done is left out because it depends on the timing; 32 is the default
  // count.
  EXPECT_THAT(app.console.AllNotes(),
              HasSubstr(" of 32 records, whole-transfer rate "));
  EXPECT_THAT(app.console.AllNotes(), HasSubstr("Stopped: measured so far: compressible "));
  EXPECT_THAT(app.console.errors,
              ElementsAre("linktest: stopped by SIGINT during the run; no table written"));
  // After the stop the sender is driven once more with signals ignored. Without that, the pending
  // signal would end the second drive before the far end heard of the failure.
  EXPECT_TRUE(app.far.Finished());
  EXPECT_EQ(app.far.failure(), "the sender ended the run early: the link failed the test, or the sender was stopped");
}

// A name that can only be a folder is refused before the port is opened.
TEST(AppTest, AnOutputThatNamesAFolderIsRefused) {
  // The three ways a last path component can name only a folder: empty after the slash, "." and
  // "..".
  for (const char* name : {"sub/", "sub/.", "/tmp/.."}) {
    App app;
    EXPECT_EQ(app.Run({"send", "/dev/ttyUSB0", "--output", name}).exit_status, kExitUsage);
    EXPECT_EQ(app.opener.opened, 0);
    ASSERT_EQ(app.console.errors.size(), 1u);
    EXPECT_THAT(app.console.errors[0], HasSubstr("names a folder, not a table"));
  }
}

// The fake line carries 1,000 bytes/s: at 9600 bps (960 bytes/s) the
// compressible rate sits at the DTE speed and cannot show compression.
TEST(AppTest, ACompressibleRateAtTheDteSpeedIsTold) {
  // At 115200 bps the port could carry 11,520 bytes/s, far above the line's 1,000, so there the
  // rate is the link's own and the advice must not appear.
  const struct { const char* speed; bool told; } cases[] = {{"9600", true}, {"115200", false}};
  for (const auto& c : cases) {
    App app;
    EXPECT_EQ(app.Run({"send", "/dev/ttyUSB0", "-n", "4", "--speed", c.speed}).exit_status,
              kExitDone);
    EXPECT_EQ(app.console.AllNotes().find("compression cannot show; run again with a higher "
                                          "--speed") != std::string::npos,
              c.told)
        << c.speed;
  }
}

// Whether the table can be written is found out before the port opens;
// a write that still fails at the end keeps the results where tabview
// finds them.
TEST(AppTest, TheTablesRoomIsMadeSureOfBeforeThePortOpens) {
  App refused;
  refused.files.reserve_error = "the folder nosuch does not exist";
  EXPECT_EQ(refused.Run({"send", "/dev/ttyUSB0", "--output", "nosuch/run1"}).exit_status,
            kExitTableUnusable);
  EXPECT_EQ(refused.opener.opened, 0);
  EXPECT_THAT(refused.console.errors,
              ElementsAre("linktest: cannot write nosuch/run1.tab: the folder nosuch does not "
                          "exist; nothing was sent"));

  App reserved;
  reserved.files.on_write = [&] {
    // Runs inside the final write, when the reservation made before the port opened must still
    // hold its room.
    EXPECT_EQ(reserved.files.files.count(".run1.tab.part-XXXXXX"), 1u);  // made before the run
  };
  EXPECT_EQ(reserved.Run({"send", "/dev/ttyUSB0", "-n", "3", "--output", "run1"}).exit_status,
            kExitDone);
  // What is reserved equals the finished table's size, 336 bytes for 3 records per transfer; less
  // could let the disk fill up during the run.
  EXPECT_EQ(reserved.files.reserved, 240u + (2 * 3 + 6) * 8);
  EXPECT_EQ(reserved.files.files.count(".run1.tab.part-XXXXXX"), 0u);

  App failed;
  // Only the final write fails, not the reservation, so the whole run has been measured by then.
  // The command in the message drops the ".tab" from the kept file's name, since tabview adds it.
  failed.files.write_error = "No space left on device";
  EXPECT_EQ(failed.Run({"send", "/dev/ttyUSB0", "--output", "run1"}).exit_status,
            kExitTableUnusable);
  EXPECT_THAT(failed.console.errors,
              ElementsAre("linktest: cannot write run1.tab: No space left on device; the "
                          "results are kept in run1-kept1.tab: \"tabview run1-kept1\" shows "
                          "them"));
  EXPECT_EQ(failed.files.files.count("run1-kept1.tab"), 1u);

  App gone;  // a run that ends without a table leaves no reservation
  gone.port->VanishAt(gone.clock.NowMs() + 2000);
  gone.Run({"send", "/dev/ttyUSB0"});
  EXPECT_TRUE(gone.files.files.empty());
}

// A far end that hears the goodbye and then does `at_goodbye` instead of
// answering it (its line goes, a stop signal comes): everything was
// measured, so the table is written.
class AtGoodbye : public Role {
 public:
  AtGoodbye(Role& far, std::function<void()> at_goodbye)
      : far_(far), at_goodbye_(std::move(at_goodbye)) {}
  void Received(std::string_view bytes, int64_t now) override {
    heard_.append(bytes);
    // The search covers everything heard, so SYN and 'B' are found even when they arrive in
    // separate chunks, and once found every later chunk is withheld too. The literal is in two
    // parts because "\x16B" would be read as one hex escape.
    if (heard_.find("\x16" "B") != std::string::npos) {
      // Emptying at_goodbye_ before the call makes the action run once, though later chunks come
      // this way again.
      if (at_goodbye_) std::exchange(at_goodbye_, nullptr)();
      return;
    }
    far_.Received(bytes, now);
  }
  // The answerer's output and timers go on as before; it is only kept from hearing the goodbye, so
  // no BYED comes from it.
  std::string_view Outgoing() const override { return far_.Outgoing(); }
  void Sent(size_t count, int64_t now) override { far_.Sent(count, now); }
  int64_t WakeAt() const override { return far_.WakeAt(); }
  void Wake(int64_t now) override { far_.Wake(now); }
  bool Finished() const override { return far_.Finished(); }

 private:
  Role& far_;
  std::function<void()> at_goodbye_;
  std::string heard_;
};

TEST(AppTest, ADeviceGoneBeforeTheGoodbyesConfirmationStillGivesTheTable) {
  VirtualClock clock;
  Answerer answerer(AnswererSettings{}, [](std::string) {});
  FakeLinkPort* port = nullptr;
  // The role is needed to build the port, so the lambda takes `port` by reference and reads it
  // only at the goodbye, when it is set. The device goes 1 ms later, not in the middle of this
  // delivery.
  AtGoodbye far(answerer, [&] { port->VanishAt(clock.NowMs() + 1); });
  FakeOpener opener;
  auto link = std::make_unique<FakeLinkPort>(clock, &far, LineModel{}, LineModel{});
  port = link.get();
  opener.port = std::move(link);
  FakeSignals signals(clock);
  FakeConsole console;
  FakeTableFiles files;
  AppServices services{opener, clock, signals, console, files, ""};
  const AppResult r =
      RunLinktest(ParseOptions({"send", "/dev/ttyUSB0", "-n", "2"}).options, services);
  // The sender was already in its goodbye phase without a failure, so the port's error becomes a
  // note and the run still succeeds.
  EXPECT_EQ(r.exit_status, kExitDone) << ::testing::PrintToString(console.errors);
  EXPECT_EQ(files.files.count("vantor.tab"), 1u);
  EXPECT_THAT(console.AllNotes(), HasSubstr("/dev/ttyUSB0: the device has gone away before the "
                                            "far end confirmed the end of the run."));
}

// A stop signal while the sender waits for the goodbye's confirmation:
// everything was measured, so the table is written before the program ends
// by the signal.
TEST(AppTest, AStopWhileTheGoodbyeIsConfirmedKeepsWhatWasMeasured) {
  VirtualClock clock;
  Answerer answerer(AnswererSettings{}, [](std::string) {});
  // Declared ahead of `far`, whose action sets the signal through a reference.
  FakeSignals signals(clock);
  AtGoodbye far(answerer, [&] {
    signals.signal = 2;  // SIGINT
    // Due at the current time, so the sender's wait is cut short instead of running to its
    // time-out.
    signals.at = clock.NowMs();
  });
  FakeOpener opener;
  opener.port = std::make_unique<FakeLinkPort>(clock, &far, LineModel{}, LineModel{});
  FakeConsole console;
  FakeTableFiles files;
  AppServices services{opener, clock, signals, console, files, ""};
  const AppResult r =
      RunLinktest(ParseOptions({"send", "/dev/ttyUSB0", "-n", "2"}).options, services);
  EXPECT_EQ(r.exit_status, 128 + 2);
  EXPECT_EQ(files.files.count("vantor.tab"), 1u);
  EXPECT_THAT(console.errors, ElementsAre("linktest: stopped by SIGINT at the end of the run; "
                                          "the table vantor.tab is written and kept"));
}

// A stop signal while the table is written: the write finishes, then the
// program ends by the signal and says the table was kept.
TEST(AppTest, ASignalWhileTheTableIsWrittenLetsTheWriteFinish) {
  App app;
  app.files.on_write = [&] {
    app.signals.signal = 3;  // SIGQUIT
    // Time 0 has already passed, so the signal is pending at once. The write does not look at
    // signals; the run sees it only after the table is done and the link is closed down.
    app.signals.at = 0;
  };
  const AppResult r = app.Run({"send", "/dev/ttyUSB0", "-n", "2", "--output", "run1"});
  EXPECT_EQ(r.exit_status, 128 + 3);
  // The successful result is replaced by the signal's, although the table was written in full.
  EXPECT_EQ(r.signal, 3);
  EXPECT_EQ(app.files.files.count("run1.tab"), 1u);
  EXPECT_THAT(app.console.errors,
              ElementsAre("linktest: stopped by SIGQUIT at the end of the run; the table "
                          "run1.tab is written and kept"));
}

// A program stopped (Ctrl-Z) during a transfer and continued: its stamps
// include the stop, so the table is marked and the run does not succeed.
TEST(AppTest, AStopOfTheProgramDuringATransferIsNotTakenForTheLink) {
  App app;
  // Eight records of 1033 bytes take over 8 s at 1,000 bytes/s, so 3 s falls within the
  // compressible transfer, the phase the message must name.
  app.signals.continued_at = app.clock.NowMs() + 3000;
  const AppResult r = app.Run({"send", "/dev/ttyUSB0", "-n", "8", "--output", "run1"});
  // The table is kept, but the status is a failure so that a script does not take the times for
  // the link's.
  EXPECT_EQ(r.exit_status, kExitLinkFailed);
  ASSERT_EQ(app.console.errors.size(), 1u);
  EXPECT_THAT(app.console.errors[0],
              HasSubstr("linktest: the program was stopped (Ctrl-Z, SIGSTOP, a suspend) during the "
                        "compressible transfer: its times include the stop"));
  ASSERT_EQ(app.files.files.count("run1.tab"), 1u);
  // The mark goes before the title, in the table's first line, so the file still tells of the stop
  // when the console's message is gone.
  EXPECT_EQ(app.files.files["run1.tab"].substr(0, 30), "STOPPED, not the link's times:");
}

// A far end that gave up while the program was stopped: the failure says
// the stop may be why.
TEST(AppTest, AFailureAfterAStopOfTheProgramNamesTheStop) {
  App app;
  app.port->SilenceFarAt(app.clock.NowMs() + 4000);
  // The far end falls silent at 4 s and the program continues at 5 s, before the 2 s time-out has
  // run out, so the stop is on record when the failure is reported. With 64 records the first
  // transfer alone would last over 66 s, so both fall within it.
  app.signals.continued_at = app.clock.NowMs() + 5000;
  const AppResult r = app.Run({"send", "/dev/ttyUSB0", "-n", "64", "--timeout", "2"});
  EXPECT_EQ(r.exit_status, kExitLinkFailed);
  ASSERT_EQ(app.console.errors.size(), 1u);
  EXPECT_THAT(app.console.errors[0],
              HasSubstr("no reply from the far end for 2 s (the program was stopped (Ctrl-Z, "
                        "SIGSTOP, a suspend) during the compressible transfer: the far end may "
                        "have given up meanwhile); no table written"));
}

TEST(AppTest, TheHeaderSaysWhetherThePortCouldGiveTheFlowControlAsked) {
  App app;
  // A port without modem lines is still used: the request for RTS/CTS does not fail the run, but
  // the header must say that it could not work.
  app.opener.modem_lines = false;
  ASSERT_EQ(app.Run({"send", "/dev/pts/3", "-n", "1"}).exit_status, kExitDone);
  const std::string line = "direct link, DTE 19200 bps, RTS/CTS asked, port without modem lines";
  EXPECT_EQ(app.files.files["vantor.tab"].substr(80, line.size()), line);
}

TEST(AppTest, TheAnswerSideEndsWithTheSendersGoodbye) {
  VirtualClock clock;
  SenderSettings settings;
  settings.count = 2;
  // The roles are swapped: here the real Sender is the far end and the run under test answers.
  Sender far(settings, [](std::string) {});
  FakeOpener opener;
  opener.port = std::make_unique<FakeLinkPort>(clock, &far, LineModel{}, LineModel{});
  FakeSignals signals(clock);
  FakeConsole console;
  FakeTableFiles files;
  // The answering end writes no table, so a file with the default table's name must not stop it as
  // it would stop a sender.
  files.files["vantor.tab"] = "not ours to mind";
  AppServices services{opener, clock, signals, console, files, ""};
  const AppResult r = RunLinktest(ParseOptions({"answer", "/dev/pts/9"}).options, services);
  EXPECT_EQ(r.exit_status, kExitDone);
  // No call was made, so there is nothing to hang up and this stays the last note.
  EXPECT_EQ(console.notes.back(), "Session complete.");
  EXPECT_EQ(far.failure(), "");
  // Two transfers of 2 records and 6 more stamps make 10; a reply lost on the answering side would
  // leave fewer or set a failure.
  EXPECT_EQ(far.stamps().records().size(), 2u * 2 + 6);  // all of the run came back
}

}  // namespace
}  // namespace linktest
