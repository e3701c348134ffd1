#include "testing/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace linktest::testing {
namespace {

std::string g_root;

void RemoveRoot() {
  if (!g_root.empty()) {
    const std::string command = "rm -rf '" + g_root + "'";
    if (system(command.c_str()) != 0) {
    }
  }
}

}  // namespace

std::string TempDir(const std::string& name) {
  if (g_root.empty()) {
    char pattern[] = "/tmp/linktest-e2e-XXXXXX";
    g_root = mkdtemp(pattern);
    atexit(RemoveRoot);
  }
  const std::string dir = g_root + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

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
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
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
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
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
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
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

}  // namespace linktest::testing
