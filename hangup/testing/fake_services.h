// Fakes of KELDRO's outside services: a virtual clock, a scripted modem
// behind a fake port, a keyboard with timed key presses and a console that
// keeps its transcript.  Everything runs in virtual time: a three-second
// read time-out costs nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serial/line_buffer.h"
#include "services.h"
#include "sim/modem/modem_model.h"

namespace keldro::testing {

using sim::ModemBehaviour;
using sim::ModemModel;

// Operations in the order they happened ("pause 3", "purge-in", "send
// ATH0\r", "dtr 0", "close", ...), shared by the clock and the port.
using EventLog = std::vector<std::string>;

class VirtualClock : public Timer {
 public:
  explicit VirtualClock(EventLog* log, uint32_t start = 0)
      : log_(log), now_(start) {}
  void Pause(int units) override;
  uint32_t Clock() override { return now_; }

  uint32_t now() const { return now_; }
  // Moves the clock on to `time` (never back).
  void AdvanceTo(uint32_t time);

 private:
  EventLog* log_;
  uint32_t now_;
};

class FakePort;

// A modem: it hears what the port sends and answers through
// FakePort::Deliver.  Times are virtual-clock milliseconds.
class ModemScript {
 public:
  virtual ~ModemScript() = default;
  virtual void OnSend(FakePort& port, std::string_view bytes,
                      uint32_t now) = 0;
  // Gives the modem the chance to produce bytes due up to `until`.
  virtual void Fill(FakePort& /*port*/, uint32_t /*until*/) {}
  // When the modem next produces bytes without hearing any; nothing when
  // it does not.
  virtual std::optional<uint32_t> DueAt() const { return std::nullopt; }
};

class FakePort : public base::SerialPort {
 public:
  FakePort(VirtualClock* clock, EventLog* log, ModemScript* modem)
      : clock_(clock), log_(log), modem_(modem) {}

  void PurgeInput() override;
  void PurgeOutput() override;
  void SendText(std::string_view text) override;
  // The fake device is never full: WriteSome takes everything, as SendText.
  size_t WriteSome(std::string_view bytes) override;
  // Room at once; input as ReadBytes would wait for it (the clock moves).
  base::PortReadiness AwaitReady(bool for_room, int timeout_ms) override;
  int ReadLine(char* buffer, int size, int timeout_ms,
               char terminator) override;
  int ReadBytes(char* buffer, int size, int timeout_ms) override;
  void SetDtr(int state) override;
  void Close() override;

  // Queues `bytes` to arrive at `time`.
  void Deliver(uint32_t time, std::string_view bytes);

  // The device refuses DTR changes, as a pseudo-terminal does.
  void RefuseDtr() { refuse_dtr_ = true; }
  // The next read fails with the fault `code` (the port stays usable).
  void FailNextRead(int16_t code) { failing_reads_.push_back(code); }
  // From `time` on the device is gone: every read fails at once.
  void VanishAt(uint32_t time) { vanish_at_ = time; }

  const std::string& sent() const { return sent_; }
  bool closed() const { return closed_; }
  // Operations attempted after Close.
  int uses_after_close() const { return uses_after_close_; }
  // Times at which SendText was called, with what it sent.
  const std::vector<std::pair<uint32_t, std::string>>& sends() const {
    return sends_;
  }

 private:
  bool Vanished() const;
  void NoteUse();
  // Moves the bytes due by now from incoming_ (and the modem) to received_.
  void Arrive();
  // The next time something arrives, if it is not after `limit`.
  std::optional<uint32_t> NextArrival(uint32_t limit) const;
  // Before a read: the fault it is to fail with, if any (fault() set).
  bool ReadFails();
  // The read's end: the time-out's, or earlier when the device vanishes
  // meanwhile; `vanishes` tells which.
  uint32_t ReadLimit(int timeout_ms, bool* vanishes) const;

  VirtualClock* clock_;
  EventLog* log_;
  ModemScript* modem_;
  std::deque<std::pair<uint32_t, char>> incoming_;  // not yet arrived
  base::LineBuffer received_;  // arrived, not yet read
  std::string sent_;
  std::vector<std::pair<uint32_t, std::string>> sends_;
  std::vector<int16_t> failing_reads_;
  bool refuse_dtr_ = false;
  uint32_t vanish_at_ = UINT32_MAX;
  bool closed_ = false;
  int uses_after_close_ = 0;
};

// The modem model (modem_model.h) on the far side of a FakePort.
class ScriptedModem : public ModemScript {
 public:
  explicit ScriptedModem(ModemBehaviour behaviour) : model_(std::move(behaviour)) {}
  void OnSend(FakePort& port, std::string_view bytes, uint32_t now) override;
  void Fill(FakePort& port, uint32_t until) override;
  std::optional<uint32_t> DueAt() const override { return model_.DueAt(); }
  bool online() const { return model_.online(); }

 private:
  ModemModel model_;
};

// A line still in data mode: text without "OK" every `period_ms`.
class FloodingModem : public ModemScript {
 public:
  explicit FloodingModem(uint32_t start, uint32_t period_ms = 100)
      : next_(start), period_(period_ms) {}
  void OnSend(FakePort&, std::string_view, uint32_t) override {}
  void Fill(FakePort& port, uint32_t until) override;
  std::optional<uint32_t> DueAt() const override { return next_; }

 private:
  uint32_t next_;
  uint32_t period_;
};

// Keys pressed at given virtual times.
class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(VirtualClock* clock) : clock_(clock) {}
  void Press(uint32_t time, int key) { keys_.push_back({time, key}); }
  bool KeyWaiting() override;
  int ReadKey() override;
  // Keys pressed but never read.
  size_t unread() const { return keys_.size(); }

 private:
  VirtualClock* clock_;
  std::deque<std::pair<uint32_t, int>> keys_;
};

// Keeps everything shown: `out` for line and formatted output, `errors` for
// error lines (each ending in '\n').
class FakeConsole : public Console {
 public:
  void Line(std::string_view text) override {
    out.append(text);
    out.push_back('\n');
  }
  void Text(std::string_view text) override { out.append(text); }
  void ErrorLine(std::string_view text) override {
    errors.append(text);
    errors.push_back('\n');
  }
  std::string out;
  std::string errors;
};

// Open port on the fake side: hands out `port` (or fails with `error` when
// set) and records what it was asked for.
class FakePortOpener : public PortOpener {
 public:
  explicit FakePortOpener(FakePort* port) : port_(port) {}
  OpenOutcome Open(const PortAddress& where, int32_t speed) override;

  std::string error;  // set: every Open fails with it
  int opens = 0;
  PortAddress where;  // of the last Open
  int32_t speed = 0;

 private:
  FakePort* port_;
};

// The whole set, wired together.
struct FakeWorld {
  explicit FakeWorld(std::unique_ptr<ModemScript> script, uint32_t start = 0)
      : clock(&log, start),
        modem(std::move(script)),
        port(&clock, &log, modem.get()),
        keyboard(&clock),
        opener(&port) {}
  explicit FakeWorld(ModemBehaviour behaviour, uint32_t start = 0)
      : FakeWorld(std::make_unique<ScriptedModem>(std::move(behaviour)),
                  start) {}
  Services services() { return {port, clock, keyboard, console}; }

  EventLog log;
  VirtualClock clock;
  std::unique_ptr<ModemScript> modem;
  FakePort port;
  FakeKeyboard keyboard;
  FakeConsole console;
  FakePortOpener opener;
};

}  // namespace keldro::testing
