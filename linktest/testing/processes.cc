/*
 * Runs programs as child processes and plays a far end that stalls on a pseudo-terminal. Child
 * forks in its constructor; Wait and WaitFor both reap the process and keep its result in status_,
 * where -1 means not yet reaped, while out and err read the output files afresh at each call.
 * StalledFarEnd opens the master, the sender opens slave_path(), and AnswerThenStall carries the
 * exchange up to the stall, after which Unread tells how much waits at the master.
 */
#include "testing/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "checksum/crc32.h"
#include "testkit/exec.h"
#include "frame_buffer.h"
#include "frames.h"
#include "record_data.h"

namespace linktest::testing {
namespace {

using base::testkit::ExecOrExit;

// A waitpid status as Child::Wait gives it: the exit status, or 128 + the
// signal.
int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

Child::Child(const std::vector<std::string>& argv, const std::string& dir) {
  static int serial = 0;
  // The pid and the serial number keep apart the files of several children and of test processes
  // sharing `dir`. Both sides of the fork use these names, the child after its chdir, so `dir` has
  // to be absolute.
  const std::string stem = dir + "/." + std::to_string(getpid()) + "-" + std::to_string(++serial);
  out_path_ = stem + ".out";
  err_path_ = stem + ".err";
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setpgid(0, 0);  // keep a test's Ctrl-C away from the children
    const rlimit no_core{0, 0};  // SIGQUIT without a core file
    setrlimit(RLIMIT_CORE, &no_core);
    ExecOrExit(argv);
  }
}

Child::~Child() {
  // A reaped pid may already belong to another process, so status_ is checked first. The test of
  // pid_ matters after a failed fork: kill with -1 would signal every process it may reach.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

int Child::Wait() {
  if (status_ >= 0) return status_;
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0) {
  }
  status_ = ExitStatus(raw);
  return status_;
}

int Child::WaitFor(int ms) {
  // Counts its sleeps, not the clock: with `ms` 25 the child is looked at after about 0, 10, 20
  // and 30 ms, then -1 is returned. With 0 there is one look and no sleep.
  for (int waited = 0; status_ < 0; waited += 10) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = ExitStatus(raw);
    } else if (waited >= ms) {
      return -1;
    } else {
      usleep(10000);
    }
  }
  return status_;
}

void Child::Signal(int sig) { kill(pid_, sig); }
std::string Child::out() const { return ReadFile(out_path_); }
std::string Child::err() const { return ReadFile(err_path_); }

StalledFarEnd::StalledFarEnd() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  slave_path_ = ptsname(master_);
}

StalledFarEnd::~StalledFarEnd() {
  if (master_ >= 0) close(master_);
}

bool StalledFarEnd::AnswerThenStall(int count, uint32_t seed) {
  FrameBuffer in;
  bool greeted = false;
  int replied = 0;
  for (int waited = 0; waited < 20000; waited += 50) {
    pollfd p{master_, POLLIN, 0};
    char chunk[2048];
    if (poll(&p, 1, 50) == 1 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n > 0) in.Append(std::string_view(chunk, static_cast<size_t>(n)));
    }
    std::string answer;
    if (!greeted) {
      const auto frame = in.Hunt();
      if (!frame || frame->at(1) != static_cast<char>(FrameType::kHello)) continue;
      Hello hello;
      hello.role = 'A';
      hello.count = static_cast<uint16_t>(count);
      hello.seed = seed;
      answer = EncodeHello(hello);
      greeted = true;
    }
    // Each record is answered once it has come whole, as a far end does.
    while (in.size() >= static_cast<size_t>(FrameLength('R')) && replied < count) {
      if (in.view()[1] != static_cast<char>(FrameType::kRecord)) {  // a hello sent again
        // When FrameLength gives no positive length for the type, one byte is dropped, so that the
        // loop still moves on.
        in.Take(static_cast<size_t>(FrameLength(in.view()[1]) > 0 ? FrameLength(in.view()[1]) : 1));
        continue;
      }
      in.Take(static_cast<size_t>(FrameLength('R')));
      Reply reply;
      reply.number = static_cast<uint16_t>(++replied);
      reply.received = static_cast<uint16_t>(FrameLength('R'));
      // The checksum comes from the seed and the number, not from the bytes received, so the reply
      // says "intact" without looking at them.
      reply.payload_crc = base::Crc32(CompressibleRecord(seed, replied));
      answer += EncodeReply(reply);
    }
    if (replied == count) {
      // The line stops taking anything, as behind a modem holding CTS off:
      // before the last reply goes, so that nothing the sender writes
      // after it gets through (the pseudo-terminal alone holds all 64
      // records).
      const int slave = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (slave < 0) return false;
      // The stop is a state of the terminal, not of this descriptor, so it outlasts the close. It
      // holds back only what the sender writes; the last reply, going the other way, still gets
      // through.
      const bool stopped = tcflow(slave, TCOOFF) == 0;
      close(slave);
      if (!stopped) return false;
    }
    if (!answer.empty() &&
        write(master_, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
      return false;
    }
    if (replied == count) return true;
  }
  return false;
}

int StalledFarEnd::Unread() const {
  int n = 0;
  return ioctl(master_, FIONREAD, &n) == 0 ? n : -1;
}

}  // namespace linktest::testing
