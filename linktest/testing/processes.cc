#include "testing/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

LinkSim::LinkSim(const std::vector<std::string>& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    std::vector<std::string> argv = {LINK_SIM_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    ExecOrExit(argv);
  }
  close(pipe_fds[1]);
  std::string line;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipe_fds[0]);
  const size_t blank = line.find(' ');
  if (blank != std::string::npos) {
    a_ = line.substr(0, blank);
    b_ = line.substr(blank + 1);
  }
}

LinkSim::~LinkSim() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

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
  for (int waited = 0; waited < 10000; waited += 50) {
    pollfd p{master_, POLLIN, 0};
    char chunk[256];
    if (poll(&p, 1, 50) == 1 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n > 0) in.Append(std::string_view(chunk, static_cast<size_t>(n)));
    }
    const auto frame = in.Hunt();
    if (!frame || frame->at(1) != static_cast<char>(FrameType::kHello)) continue;
    Hello hello;
    hello.role = 'A';
    hello.count = static_cast<uint16_t>(count);
    hello.seed = seed;
    std::string answer = EncodeHello(hello);
    for (int number = 1; number <= count; ++number) {
      Reply reply;
      reply.number = static_cast<uint16_t>(number);
      reply.received = static_cast<uint16_t>(FrameLength('R'));
      reply.payload_crc = base::Crc32(CompressibleRecord(seed, number));
      answer += EncodeReply(reply);
    }
    return write(master_, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
  }
  return false;
}

int StalledFarEnd::Unread() const {
  int n = 0;
  return ioctl(master_, FIONREAD, &n) == 0 ? n : -1;
}

}  // namespace linktest::testing
