/*
 * Connects the campaign to a POSIX system. The store's methods do the file work and turn errno
 * values into one-line statuses. The rescue lends the campaign's open serial port to the hang-up
 * procedure through small adapters: the port wrapper stays open, the keyboard is silent, and
 * console output becomes notes. UtcNow supplies time stamps.
 */
#include "campaign_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "campaign_log.h"
#include "exit_status.h"
#include "files/posix_files.h"
#include "hangup_procedure.h"
#include "posix_port.h"
#include "serial/serial_port.h"
#include "timer_posix.h"

namespace linktest {
namespace {

// A SerialPort that hands every call to `inner` but Close, so that the
// procedure leaves the campaign's port open.  Its fault follows the
// inner port's, cleared when the procedure clears its own.
class HeldOpenPort : public base::SerialPort {
 public:
  // The inner port's old fault is dropped first, so that only faults from the procedure's own
  // calls are seen. The wrapper borrows the port, which must outlive it.
  explicit HeldOpenPort(base::SerialPort& inner) : inner_(inner) { inner_.ClearFault(); }
  void PurgeInput() override { Do([&] { inner_.PurgeInput(); }); }
  void PurgeOutput() override { Do([&] { inner_.PurgeOutput(); }); }
  void SendText(std::string_view text) override { Do([&] { inner_.SendText(text); }); }
  size_t WriteSome(std::string_view bytes) override {
    size_t n = 0;
    Do([&] { n = inner_.WriteSome(bytes); });
    return n;
  }
  base::PortReadiness AwaitReady(bool for_room, int timeout_ms) override {
    base::PortReadiness r;
    Do([&] { r = inner_.AwaitReady(for_room, timeout_ms); });
    return r;
  }
  int ReadLine(char* buffer, int size, int timeout_ms, char terminator) override {
    int n = 0;
    Do([&] { n = inner_.ReadLine(buffer, size, timeout_ms, terminator); });
    return n;
  }
  int ReadBytes(char* buffer, int size, int timeout_ms) override {
    int n = 0;
    Do([&] { n = inner_.ReadBytes(buffer, size, timeout_ms); });
    return n;
  }
  void SetDtr(int state) override {
    Do([&] { inner_.SetDtr(state); });
    if (state == 0) {  // DTR comes back up for the next call
      // Do has already copied a fault from the drop into this wrapper, so the procedure still sees
      // it. The inner port is cleared before and after DTR is raised, so neither step leaves a
      // fault behind on it.
      inner_.ClearFault();
      inner_.SetDtr(1);
      inner_.ClearFault();
    }
  }
  bool AwaitSent(int timeout_ms) override {
    bool sent = true;
    Do([&] { sent = inner_.AwaitSent(timeout_ms); });
    return sent;
  }
  int ModemLines() override { return inner_.ModemLines(); }
  void Close() override {}

 private:
  // Runs one call on the inner port and copies any fault it leaves. When this wrapper has no
  // fault, perhaps because the procedure has just cleared it, the inner one is cleared first.
  // Otherwise a fault already dealt with would be copied back after the next call.
  template <typename F>
  void Do(F f) {
    if (fault().ok()) inner_.ClearFault();
    f();
    if (!inner_.fault().ok()) set_fault(inner_.fault());
  }
  base::SerialPort& inner_;
};

// Reports that no key is waiting, so the procedure runs as if nobody touched the keyboard.
class NoKeys : public keldro::Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return 0; }
};

// Text is collected in partial_ and goes out with the next Line as one note, while ErrorLine sends
// its note at once. The note function is held by reference and must outlive the console.
class NoteConsole : public keldro::Console {
 public:
  explicit NoteConsole(const std::function<void(std::string)>& note) : note_(note) {}
  void Line(std::string_view text) override {
    if (!text.empty()) note_(partial_ + std::string(text));
    partial_.clear();
  }
  void Text(std::string_view text) override {
    for (char c : text) {
      if (c != '\a') partial_ += c;  // the alarm bell stays off the log
    }
  }
  void ErrorLine(std::string_view text) override { note_(std::string(text)); }

 private:
  const std::function<void(std::string)>& note_;
  std::string partial_;
};

}  // namespace

bool KeldroRescue::BringBack(Port& port, const std::function<void(std::string)>& note) {
  base::SerialPort* serial = SerialPortOf(port);
  if (!serial) {
    note("the port is not a serial port KELDRO's procedure can drive");
    return false;
  }
  HeldOpenPort held(*serial);
  keldro::PosixTimer timer;
  NoKeys keys;
  NoteConsole console(note);
  const int status = keldro::HangUp({held, timer, keys, console});
  // The campaign gets its port back without the procedure's faults. Whether the rescue worked is
  // judged by the exit status alone.
  serial->ClearFault();
  return status == keldro::kExitDisconnected;
}

base::Status PosixCampaignStore::MakeFolder(const std::string& dir) {
  const std::string what = "cannot make the campaign folder " + dir;
  // mkdir is itself the test for an existing folder, so nothing can slip in between a check and
  // the making. It makes only the last part of the path, so the parent must exist.
  if (mkdir(dir.c_str(), 0755) == 0) return {};
  if (errno != EEXIST) return base::ErrnoStatus(base::StatusCode::kCannotWrite, what, errno);
  return base::Status(base::StatusCode::kCannotWrite,
                      what + ": it exists already (give another --dir, or --resume " + dir + ")");
}

base::Status PosixCampaignStore::Append(const std::string& path, const std::string& line,
                                        int64_t keep_bytes) {
  const base::Status status = AppendLogLine(path, line, keep_bytes);
  if (status.ok()) return status;
  // The message from AppendLogLine already begins with the path, so only the words before it are
  // added here.
  return base::Status(status.code(), "cannot write " + status.message());
}

base::Status PosixCampaignStore::Read(const std::string& path, std::string* text) {
  const int err = base::ReadWholeFile(path, text);
  if (err == 0) return {};
  return base::ErrnoStatus(base::StatusCode::kCannotRead, "cannot read " + path, err);
}

base::Status PosixCampaignStore::SetAside(const std::string& path, std::string* moved_to) {
  const std::string what = "cannot set " + path + " aside";
  // The names tried are ".interrupted", then "-2", "-3" and so on up to "-999" after it. The
  // rename refuses a name that is taken, so files set aside earlier are kept. Any error but EEXIST
  // ends the search, and moved_to is written only on success.
  for (int k = 1; k < 1000; ++k) {
    const std::string to = path + ".interrupted" + (k == 1 ? "" : "-" + std::to_string(k));
    const int error = base::RenameNoReplace(path, to);
    if (error == EEXIST) continue;
    if (error != 0) return base::ErrnoStatus(base::StatusCode::kCannotWrite, what, error);
    *moved_to = to;
    return {};
  }
  return base::Status(base::StatusCode::kCannotWrite, what + ": no free name beside it");
}

std::string UtcNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc;
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  const size_t n = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // strftime returned the length so far, which is where the milliseconds go. The division rounds
  // down, so 999999999 ns gives .999 and never a four-digit 1000.
  snprintf(text + n, sizeof text - n, ".%03ldZ", now.tv_nsec / 1000000);
  return text;
}

}  // namespace linktest
