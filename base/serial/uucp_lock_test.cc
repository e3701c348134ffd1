/*
 * Checks how device paths become lock names and that a lock stays exclusive between processes. The
 * race test forks rivals that block on one pipe, report over a second and wait on a third, so that
 * they start together and overlap.
 */
#include "serial/uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testkit/pty.h"
#include "testkit/scratch.h"

namespace base {
namespace {

TEST(LockFileNameTest, NamesTheDeviceBelowDev) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/ttyACM1", "LCK..ttyACM1"},
      {"/dev/ttyUSB0", "LCK..ttyUSB0"},
      {"/dev/pts/3", "LCK..pts_3"},
      {"/dev/serial/by-id/usb-modem", "LCK..serial_by-id_usb-modem"},
      {"/tmp/x/port", "LCK..tmp_x_port"},
  };
  for (const auto& [device, name] : cases) EXPECT_EQ(LockFileName(device), name);
}

// Several programs start on the same port at once and all find a lock left
// by a process that is gone: exactly one of them gets the port.
TEST(UucpLockTest, OneWinnerWhenManyFindTheSameStaleLock) {
  const std::string dir = testkit::ScratchDir("race");
  const std::string device = "/dev/keldro-race-test";
  const std::string lock = dir + "/" + LockFileName(device);
  constexpr int kRivals = 6;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Reaped before its PID is used: a zombie still answers kill(pid, 0), and the lock would count
    // as live.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::ofstream(lock) << "  " << dead << "\n";

    int start[2], results[2], done[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> rivals;
    for (int i = 0; i < kRivals; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        // Each rival drops its inherited write ends; a copy left open would keep the reads below
        // from seeing end of file.
        close(start[1]);
        close(done[1]);
        char c;
        (void)!read(start[0], &c, 1);  // all go at once
        UucpLock mine;
        const char won = mine.Acquire(dir, device).ok() ? 'W' : 'L';
        (void)!write(results[1], &won, 1);
        (void)!read(done[0], &c, 1);  // hold it until all have tried
        // _exit runs no destructors, so without this call the lock file would outlive the winner.
        mine.Release();
        _exit(0);
      }
      rivals.push_back(pid);
    }
    close(start[0]);
    close(results[1]);
    close(done[0]);
    close(start[1]);
    int winners = 0;
    for (int i = 0; i < kRivals; ++i) {
      char c = 0;
      ASSERT_EQ(read(results[0], &c, 1), 1);
      winners += c == 'W';
    }
    // Only after all results are in: a winner releasing earlier would let a late rival succeed
    // too.
    close(done[1]);
    for (pid_t pid : rivals) waitpid(pid, nullptr, 0);
    close(results[0]);
    EXPECT_EQ(winners, 1);
    EXPECT_FALSE(std::filesystem::exists(lock));
    ASSERT_TRUE(std::filesystem::is_empty(dir)) << "nothing left behind";
  }
}

}  // namespace
}  // namespace base
