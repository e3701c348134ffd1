// The built linktest on pseudo-terminals: signals, stops and the table's
// file, where the fault would be in the program's handling of them.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/processes.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using testing::Child;
using testing::FileExists;
using testing::LinkSim;
using testing::TempDir;

std::vector<std::string> Linktest(std::vector<std::string> args) {
  args.insert(args.begin(), LINKTEST_BINARY);
  return args;
}

// Waits up to 10 s for `text` on the child's standard error.
bool AwaitError(const Child& child, const std::string& text) {
  for (int i = 0; i < 500; ++i) {
    if (child.err().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string LockOf(const std::string& pts) {
  std::string name = pts.substr(5);  // "pts/3"
  name[3] = '_';
  return "/var/lock/LCK.." + name;
}

// A table that cannot be written is found out before the port opens:
// nobody answers here, so a run that opened the port would end with
// "no answer" (status 1) instead.
TEST(TableFileTest, AFolderThatCannotTakeTheTableStopsTheRunBeforeThePortOpens) {
  const std::string dir = TempDir("nosuch");
  LinkSim sim({});
  Child send(Linktest({"send", sim.a(), "--timeout", "1", "--output", "nosuch/run1"}), dir);
  EXPECT_EQ(send.Wait(), 3);
  EXPECT_EQ(send.err(), "linktest: cannot write nosuch/run1.tab: the folder nosuch does not "
                        "exist; nothing was sent\n");
}

// A full disk and a read-only folder, on a small file system of their own
// (a private mount namespace: root only).
TEST(TableFileTest, AFullOrReadOnlyFileSystemStopsTheRunBeforeThePortOpens) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root";
  const struct {
    const char* name;
    const char* mount_options;
    const char* error;
  } cases[] = {
      {"full", "size=64k", "run1.tab: no room for its 640 bytes: No space left on device"},
      {"read-only", "ro", "run1.tab: Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TempDir(std::string("fs-") + c.name);
    LinkSim sim({});
    const std::string script =
        "mount -t tmpfs -o " + std::string(c.mount_options) + " none \"$0\" || exit 77; "
        "head -c 1M /dev/zero 2>/dev/null > \"$0/fill\"; exec \"$@\"";
    Child send({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, dir + "/mnt", LINKTEST_BINARY,
                "send", sim.a(), "--timeout", "1", "-n", "22", "--output", dir + "/mnt/run1"},
               dir);
    mkdir((dir + "/mnt").c_str(), 0755);
    const int status = send.Wait();
    if (status == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 3) << send.err();
    EXPECT_THAT(send.err(), HasSubstr(c.error));
    EXPECT_THAT(send.err(), HasSubstr("; nothing was sent"));
  }
}

// nohup: SIGHUP ignored on entry stays ignored; the run ends its own way
// (here: nobody answers within the time-out).
TEST(SignalTest, ASignalIgnoredOnEntryStaysIgnored) {
  const std::string dir = TempDir("nohup");
  LinkSim sim({});
  Child send({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\"", LINKTEST_BINARY, "send",
              sim.a(), "--timeout", "3"},
             dir);
  ASSERT_TRUE(AwaitError(send, "progress: hello")) << send.err();
  send.Signal(SIGHUP);
  EXPECT_EQ(send.Wait(), 1) << send.err();
  EXPECT_THAT(send.err(), HasSubstr("no answer from the far end within 3 s"));
}

// SIGQUIT is a stop like SIGTERM: a line, the port and lock put back, the
// reserved table file removed, the end by that signal.
TEST(SignalTest, SigquitEndsTheRunLikeSigterm) {
  const std::string dir = TempDir("quit");
  LinkSim sim({});
  Child send(Linktest({"send", sim.a(), "--output", "run1"}), dir);
  ASSERT_TRUE(AwaitError(send, "progress: hello")) << send.err();
  send.Signal(SIGQUIT);
  EXPECT_EQ(send.Wait(), 128 + SIGQUIT);
  EXPECT_THAT(send.err(), HasSubstr("linktest: stopped by SIGQUIT during the run; no table "
                                    "written"));
  EXPECT_FALSE(FileExists(LockOf(sim.a())));
  Child files({"/bin/sh", "-c", "ls -a | grep -c part"}, dir);
  files.Wait();
  EXPECT_EQ(files.out(), "0\n");
  // The port is free again.
  Child again(Linktest({"send", sim.a(), "--timeout", "1", "--output", "run2"}), dir);
  EXPECT_EQ(again.Wait(), 1);
  EXPECT_THAT(again.err(), HasSubstr("no answer from the far end within 1 s"));
}

// A sender stopped (SIGSTOP) during a transfer and continued: its stamps
// hold the stop, and it says so instead of giving them as the link's.
TEST(SignalTest, AStoppedSenderDoesNotClaimItsTimesForTheLink) {
  const std::string dir = TempDir("stopped");
  LinkSim sim({"--bps", "19200"});
  Child answer(Linktest({"answer", sim.b()}), dir);
  Child send(Linktest({"send", sim.a(), "-n", "8", "--output", "run1"}), dir);
  ASSERT_TRUE(AwaitError(send, "progress: compressible")) << send.err();
  send.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the stop being tested
  send.Signal(SIGCONT);
  EXPECT_EQ(send.Wait(), 1) << send.out() << send.err();
  EXPECT_THAT(send.err(), HasSubstr("the program was stopped (Ctrl-Z, SIGSTOP, a suspend) during the "));
  EXPECT_THAT(send.err(), HasSubstr("is kept, marked so in its first line"));
  answer.Wait();
}

}  // namespace
}  // namespace linktest
