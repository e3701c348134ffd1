// Time from the start of `tabview TABLE` on a pseudo-terminal (with
// TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=truecolor) to the first chart
// screen written, and the time a fresh process takes to load the display
// module, the part of that start the module costs.
//
//   first_screen_bench TABVIEW_BINARY TABLE [runs]
//
// The first screen is taken as written at the last byte before the output
// pauses for 150 ms (the program then waits for a key); the program is
// ended by its process id.  Prints median and maximum of each figure.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Milliseconds to the first screen; negative on failure.
double FirstScreen(const char* binary, const char* table, size_t* bytes) {
  int master = -1;
  struct winsize ws = {30, 80, 0, 0};
  const Clock::time_point start = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TABVIEW_DISPLAY", "terminal", 1);
    setenv("TABVIEW_TERMINAL", "truecolor", 1);
    setenv("TERM", "xterm-256color", 1);
    execl(binary, binary, table, static_cast<char*>(nullptr));
    _exit(127);
  }
  Clock::time_point last = start;
  *bytes = 0;
  char buf[65536];
  for (;;) {
    pollfd p = {master, POLLIN, 0};
    const int r = poll(&p, 1, *bytes == 0 ? 5000 : 150);
    if (r <= 0) break;  // the pause after the first screen
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    *bytes += static_cast<size_t>(n);
    last = Clock::now();
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return *bytes > 0 ? Ms(start, last) : -1;
}

// Milliseconds a fresh process takes to load the module; negative on failure.
double ModuleLoad(const std::string& module) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const Clock::time_point t0 = Clock::now();
    void* h = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    double ms = h ? Ms(t0, Clock::now()) : -1;
    (void)!write(fds[1], &ms, sizeof ms);
    _exit(0);
  }
  double ms = -1;
  close(fds[1]);
  if (read(fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return ms;
}

void Print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.2f ms   max %7.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_screen_bench TABVIEW_BINARY TABLE [runs]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  std::string module = argv[1];
  module = module.substr(0, module.rfind('/') + 1) + "tabview-screens.so";
  std::vector<double> screen, load;
  size_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    const double s = FirstScreen(argv[1], argv[2], &bytes);
    const double l = ModuleLoad(module);
    if (s < 0 || l < 0) {
      std::fprintf(stderr, "first_screen_bench: a run failed\n");
      return 1;
    }
    screen.push_back(s);
    load.push_back(l);
  }
  Print("start to first screen (truecolor, 80x30 pty)", screen);
  Print("of which loading the display module", load);
  std::printf("%-44s %zu\n", "bytes written to the terminal", bytes);
  return 0;
}
