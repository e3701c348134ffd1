#include "serial/serial_port_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testkit/pty.h"
#include "testkit/scratch.h"
#include "serial/uucp_lock.h"

namespace base {
namespace {

using testkit::Pty;
using testkit::ReadFor;

OpenedPort Open(const std::string& device, int32_t speed,
                const std::string& lock_dir, bool hardware_flow = false) {
  SerialOptions options;
  options.speed = speed;
  options.lock_dir = lock_dir;
  options.hardware_flow = hardware_flow;
  return OpenSerialDevice(device, options);
}

void MasterWrites(const Pty& pty, const std::string& bytes) {
  ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

// A port on the slave side of a fresh pseudo-terminal.
class PtyPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_dir_ = testkit::ScratchDir("locks");
    opened_ = Open(pty_.slave_path, 9600, lock_dir_);
    ASSERT_TRUE(opened_.port) << opened_.status.message();
  }
  std::string LockPath() const {
    return lock_dir_ + "/" + LockFileName(pty_.slave_path);
  }
  SerialPort& port() { return *opened_.port; }

  // ReadLine with an 80-byte buffer: result and what the buffer holds.
  std::pair<int, std::string> Read(int timeout_ms = 2000) {
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    const int result = port().ReadLine(buffer, sizeof buffer, timeout_ms, '\r');
    return {result, std::string(buffer)};
  }

  Pty pty_;
  std::string lock_dir_;
  OpenedPort opened_;
};

TEST_F(PtyPortTest, OpensRaw8N1AtTheSpeedIgnoringModemLines) {
  termios t;
  ASSERT_EQ(tcgetattr(pty_.master, &t), 0);  // the slave's settings
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

// RTS/CTS on request; the rest as without it.
TEST(PtyPortFlowTest, HardwareFlowControlOnRequest) {
  for (bool flow : {false, true}) {
    SCOPED_TRACE(flow);
    Pty pty;
    OpenedPort opened = Open(pty.slave_path, 19200, testkit::ScratchDir("flow"), flow);
    ASSERT_TRUE(opened.port) << opened.status.message();
    termios t;
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, flow);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  }
}

// Raw bytes, NUL and carriage returns included: what has come, at once;
// what ReadLine left over first; a time-out when nothing comes.
TEST_F(PtyPortTest, ReadsRawBytesWithATimeOut) {
  char bytes[8];
  EXPECT_EQ(port().ReadBytes(bytes, sizeof bytes, 0), kReadTimedOut);
  EXPECT_EQ(port().ReadBytes(bytes, sizeof bytes, 50), kReadTimedOut);
  MasterWrites(pty_, std::string("ab\rc\0\xff", 6));
  EXPECT_EQ(Read(), std::make_pair(3, std::string("ab\r")));
  ASSERT_EQ(port().ReadBytes(bytes, sizeof bytes, 2000), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("c\0\xff", 3));
  MasterWrites(pty_, std::string(20, 'z'));
  std::string got;
  while (got.size() < 20) {
    const int n = port().ReadBytes(bytes, sizeof bytes, 2000);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 8);
    got.append(bytes, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, std::string(20, 'z'));
  port().SendText(std::string("\0\x11\x13", 3));
  EXPECT_EQ(ReadFor(pty_.master, 200), std::string("\0\x11\x13", 3));
  close(pty_.master);
  pty_.master = -1;
  EXPECT_EQ(port().ReadBytes(bytes, sizeof bytes, 60000), 0);
  EXPECT_EQ(port().fault().detail(), kPortGone);
}

TEST_F(PtyPortTest, SendsEveryByteAsItStands) {
  const std::string big(3000, 'A');
  port().SendText("ATQ0V1\r");
  port().SendText("+++");
  EXPECT_EQ(ReadFor(pty_.master, 200), "ATQ0V1\r+++");
  port().SendText(big);
  EXPECT_EQ(ReadFor(pty_.master, 500), big);
  EXPECT_TRUE(port().fault().ok());
}

// Reads from `fd` until `size` bytes came, or nothing came for 2 s.
std::string ReadUntil(int fd, size_t size) {
  std::string got;
  for (int idle_ms = 0; got.size() < size && idle_ms < 2000;) {
    const std::string more = ReadFor(fd, 20);
    idle_ms = more.empty() ? idle_ms + 20 : 0;
    got += more;
  }
  return got;
}

// More than the line holds (a pseudo-terminal takes a few tens of KB):
// SendText waits for room and sends it all, in order.
TEST_F(PtyPortTest, SendTextWaitsWhileTheLineIsFull) {
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i) + ",";
  std::string got;
  std::thread reader([&] { got = ReadUntil(pty_.master, big.size()); });
  port().SendText(big);
  reader.join();
  EXPECT_TRUE(port().fault().ok());
  EXPECT_TRUE(got == big) << got.size() << " of " << big.size() << " bytes came";
}

// A far end that reads nothing (as behind a modem holding CTS off):
// WriteSome never waits, and once nothing has gone for the stall limit the
// writes fail with kPortWriteStalled, SendText included; room again
// restarts the clock.
TEST(PtyPortStallTest, WritesToAFullLineFailOnceItStalledForTheLimit) {
  Pty pty;
  SerialOptions options;
  options.lock_dir = testkit::ScratchDir("stall");
  options.write_stall_ms = 300;
  OpenedPort opened = OpenSerialDevice(pty.slave_path, options);
  ASSERT_TRUE(opened.port) << opened.status.message();
  SerialPort& port = *opened.port;
  const std::string chunk(4096, 'x');
  // Fills the line: writes until it has taken nothing for a while (the
  // kernel moves bytes on to the reading side's buffer meanwhile).
  size_t taken = 0;
  for (int idle = 0; idle < 5;) {
    const size_t n = port.WriteSome(chunk);
    taken += n;
    idle = n > 0 ? 0 : idle + 1;
    if (n == 0) usleep(20 * 1000);
  }
  EXPECT_GT(taken, 0u);
  EXPECT_TRUE(port.fault().ok());
  EXPECT_FALSE(port.AwaitReady(true, 50).room);
  port.SendText(chunk);  // waits out the rest of the limit
  EXPECT_EQ(port.fault().detail(), kPortWriteStalled);
  port.ClearFault();
  EXPECT_EQ(port.WriteSome(chunk), 0u);
  EXPECT_EQ(port.fault().detail(), kPortWriteStalled) << "still nothing went";
  port.ClearFault();
  const PortReadiness waited = port.AwaitReady(true, 50);  // a wait for room counts too
  EXPECT_FALSE(waited.room);
  EXPECT_TRUE(waited.input) << "the fault, for the next read";
  EXPECT_EQ(port.fault().detail(), kPortWriteStalled);
  EXPECT_GE(ReadUntil(pty.master, taken).size(), 4000u);
  EXPECT_TRUE(port.AwaitReady(true, 2000).room);
  port.ClearFault();
  EXPECT_GT(port.WriteSome("AT\r"), 0u);
  EXPECT_TRUE(port.fault().ok());
}

// AwaitReady: input (read ahead or not yet read), room, a gone device.
TEST_F(PtyPortTest, AwaitReadyTellsInputRoomAndAGoneDevice) {
  PortReadiness r = port().AwaitReady(false, 50);
  EXPECT_FALSE(r.input || r.room);
  r = port().AwaitReady(true, 2000);
  EXPECT_TRUE(r.room);
  EXPECT_FALSE(r.input);
  MasterWrites(pty_, "OK\r\nRING\r");
  EXPECT_TRUE(port().AwaitReady(false, 2000).input);
  EXPECT_EQ(Read().second, "OK\r");
  EXPECT_TRUE(port().AwaitReady(false, 0).input) << "the rest, read ahead";
  EXPECT_EQ(Read().second, "\nRING\r");
  close(pty_.master);
  pty_.master = -1;
  EXPECT_TRUE(port().AwaitReady(true, 60000).input);
  char byte;
  EXPECT_EQ(port().ReadBytes(&byte, 1, 0), 0);
  EXPECT_EQ(port().fault().detail(), kPortGone);
}

TEST_F(PtyPortTest, ReadsLineByLineNeverPastTheBuffer) {
  MasterWrites(pty_, "\r\nOK\r\n" + std::string(100, 'x') + "\rREST");
  const std::pair<int, std::string> expected[] = {
      {1, "\r"},
      {4, "\nOK\r"},
      {79, "\n" + std::string(78, 'x')},
      {23, std::string(22, 'x') + "\r"},
      {kReadTimedOut, "REST"},  // no terminator came in time
      {kReadTimedOut, ""},
  };
  for (const auto& e : expected) EXPECT_EQ(Read(100), e);
  EXPECT_TRUE(port().fault().ok());
}

TEST_F(PtyPortTest, PurgeInputDiscardsWhatWasNotYetRead) {
  // "junk" lands in the port's own buffer, "more" in the kernel's.
  MasterWrites(pty_, "first\rjunk\r");
  EXPECT_EQ(Read(), std::make_pair(6, std::string("first\r")));
  MasterWrites(pty_, "more\r");
  usleep(100 * 1000);  // let it arrive
  port().PurgeInput();
  MasterWrites(pty_, "fresh\r");
  EXPECT_EQ(Read(), std::make_pair(6, std::string("fresh\r")));
}

TEST_F(PtyPortTest, DtrDropOnAPseudoTerminalSetsTheStatus) {
  port().ClearFault();
  port().SetDtr(0);
  EXPECT_EQ(port().fault().detail(), kPortNoDtr);
}

TEST_F(PtyPortTest, LockHeldWhileOpenAndRemovedOnClose) {
  std::ifstream in(LockPath());
  long pid = 0;
  in >> pid;
  EXPECT_EQ(pid, getpid());
  port().Close();
  EXPECT_FALSE(std::filesystem::exists(LockPath()));
  port().Close();  // twice is harmless
}

// The other side going away (a USB adapter pulled): reads fail at once and
// keep failing at once, without waiting out their time-out.
TEST_F(PtyPortTest, VanishedDeviceFailsReadsAtOnce) {
  MasterWrites(pty_, "RING\r");
  EXPECT_EQ(Read().second, "RING\r");
  close(pty_.master);
  pty_.master = -1;
  for (int i = 0; i < 3; ++i) {
    port().ClearFault();
    EXPECT_EQ(Read(60000).first, 0);
    EXPECT_EQ(port().fault().detail(), kPortGone);
  }
  port().ClearFault();
  port().SendText("ATH0\r");
  port().SetDtr(0);
  EXPECT_EQ(port().fault().detail(), kPortGone);
  port().Close();
  EXPECT_FALSE(std::filesystem::exists(LockPath()));
}

TEST(PtyPortCloseTest, RestoresTheOriginalSettings) {
  Pty pty;
  termios before;
  ASSERT_EQ(tcgetattr(pty.master, &before), 0);
  {
    OpenedPort opened =
        Open(pty.slave_path, 115200, testkit::ScratchDir("restore"));
    ASSERT_TRUE(opened.port) << opened.status.message();
    opened.port->Close();
  }
  termios after;
  ASSERT_EQ(tcgetattr(pty.master, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

// What was handed over just before the close still reaches the other
// side (a goodbye), several times in a row: nothing is flushed away.
TEST(PtyPortCloseTest, OutputHandedOverBeforeTheCloseArrives) {
  for (int run = 0; run < 5; ++run) {
    Pty pty;
    OpenedPort opened = Open(pty.slave_path, 2400, testkit::ScratchDir("drain"));
    ASSERT_TRUE(opened.port) << opened.status.message();
    const std::string goodbye = "\x16" "b" + std::string(200, 'x');
    ASSERT_EQ(opened.port->WriteSome(goodbye), goodbye.size());
    EXPECT_TRUE(opened.port->AwaitSent(1000));
    opened.port->Close();
    EXPECT_EQ(ReadUntil(pty.master, goodbye.size()), goodbye) << "run " << run;
  }
}

// errno of opening `path` as another, unprivileged user (0: it opened).
// Root is not held off by TIOCEXCL, so a root test opens as nobody.
int OpenErrorForOthers(const std::string& path) {
  if (getuid() != 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    close(fd);
    return 0;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(250);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd < 0 ? errno : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While KELDRO has the port nobody else opens it; after Close anyone may,
// even while a third party (here: our own descriptor) keeps it open.
TEST(PtyPortCloseTest, ExclusiveWhileOpenOnly) {
  Pty pty;
  ASSERT_EQ(chmod(pty.slave_path.c_str(), 0666), 0);
  const int keeper = open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(keeper, 0);
  OpenedPort opened =
      Open(pty.slave_path, 2400, testkit::ScratchDir("exclusive"));
  ASSERT_TRUE(opened.port) << opened.status.message();
  EXPECT_EQ(OpenErrorForOthers(pty.slave_path), EBUSY);
  opened.port->Close();
  EXPECT_EQ(OpenErrorForOthers(pty.slave_path), 0);
  close(keeper);
}

pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Open failures: one line naming the device and the reason, nothing sent,
// no lock left behind.
TEST(OpenFailureTest, NamesTheDeviceAndTheReason) {
  Pty pty;
  const std::string dir = testkit::ScratchDir("fail");
  const std::string plain_file = dir + "/plain";
  std::ofstream(plain_file) << "x";
  const std::string lock = dir + "/" + LockFileName(pty.slave_path);
  struct Case {
    std::string device;
    std::string lock_owner;  // written to the pty's lock file first
    std::string error;
    bool flock_held = false;  // another descriptor holds the port's flock
  };
  const Case cases[] = {
      {dir + "/missing", "",
       "Cannot open " + dir + "/missing: No such file or directory."},
      {plain_file, "", "Cannot open " + plain_file + ": not a serial port."},
      {pty.slave_path, std::to_string(getppid()),
       "Cannot open " + pty.slave_path + ": in use by process " +
           std::to_string(getppid()) + " (lock file " + lock + ")."},
      {pty.slave_path, "garbage",
       "Cannot open " + pty.slave_path + ": locked by " + lock +
           " (owner unknown)."},
      {pty.slave_path, "",
       "Cannot open " + pty.slave_path +
           ": in use by another program (it holds the port's flock).",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    if (!c.lock_owner.empty()) std::ofstream(lock) << c.lock_owner << "\n";
    const int holder = c.flock_held ? open(c.device.c_str(), O_RDWR | O_NOCTTY) : -1;
    if (c.flock_held) {
      ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    const OpenedPort opened = Open(c.device, 2400, dir);
    if (holder >= 0) close(holder);
    EXPECT_FALSE(opened.port);
    EXPECT_EQ(opened.status.message(), c.error);
    EXPECT_EQ(std::filesystem::exists(lock), !c.lock_owner.empty())
        << "a lock that is not ours stays";
    std::filesystem::remove(lock);
    EXPECT_EQ(ReadFor(pty.master, 50), "");
  }
}

// A lock is stale when its process is gone, or when it bears our own PID
// (left by an earlier run that had the same PID, as happens in containers).
TEST(OpenLockTest, StaleLockIsRemovedAndMissingLockDirectoryTakesNoLock) {
  Pty pty;
  const std::string dir = testkit::ScratchDir("stale");
  const std::string lock = dir + "/" + LockFileName(pty.slave_path);
  for (const pid_t stale_owner : {DeadPid(), getpid()}) {
    SCOPED_TRACE(stale_owner);
    std::ofstream(lock) << "  " << stale_owner << "\n";
    {
      OpenedPort opened = Open(pty.slave_path, 2400, dir);
      ASSERT_TRUE(opened.port) << opened.status.message();
      std::ifstream in(lock);
      long pid = 0;
      in >> pid;
      EXPECT_EQ(pid, getpid());
    }
    EXPECT_FALSE(std::filesystem::exists(lock)) << "released on destruction";
  }
  OpenedPort opened = Open(pty.slave_path, 2400, dir + "/none");
  EXPECT_TRUE(opened.port) << opened.status.message();
  EXPECT_FALSE(std::filesystem::exists(dir + "/none"));
}

// The lock folder a port is locked in unless told: SERIAL_LOCK_DIR, which
// the test kit points at the test process's own folder.
TEST(OpenLockTest, TheDefaultLockFolderIsTheOneTheEnvironmentNames) {
  EXPECT_EQ(DefaultLockDir(), testkit::TestLockDir());
  Pty pty;
  OpenedPort opened = OpenSerialDevice(pty.slave_path, SerialOptions{});
  ASSERT_TRUE(opened.port) << opened.status.message();
  EXPECT_TRUE(std::filesystem::exists(testkit::TestLockDir() + "/" + LockFileName(pty.slave_path)));
}

}  // namespace
}  // namespace base
