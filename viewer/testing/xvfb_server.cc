/*
 * Starts Xvfb as a child process and learns its display number through a pipe. Start returns once
 * the number has arrived, so the display name is ready for clients. The destructor ends the child
 * and reaps it.
 */
#include "testing/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testing/run_process.h"

namespace tabview {

std::unique_ptr<XvfbServer> XvfbServer::Start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    ExecInChild({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset"},
                "", {});
  }
  // With the parent's write end closed, read reports end of file if Xvfb exits early, rather than
  // leaving poll to time out.
  close(fds[1]);
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  struct pollfd p = {fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // The number may arrive in pieces, so they are gathered until the newline.
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    kill(pid, SIGKILL);
    // Reaping after the kill leaves no zombie.
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer() {
  kill(pid_, SIGTERM);
  // Up to 200 waits of 10 ms give Xvfb about two seconds to exit cleanly before SIGKILL.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace tabview
