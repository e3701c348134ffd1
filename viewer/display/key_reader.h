// Waits for whole keys on a terminal: reads bytes, times them and hands
// them to KeyParser.
#pragma once

#include "core/terminal_io.h"
#include "display/terminal_keys.h"

namespace tabview {

class KeyReader {
 public:
  explicit KeyReader(TerminalIo& io) : io_(io) {}

  enum class Result { kKey, kTimeout, kResized, kNoInput };
  // Waits up to `timeout_ms` (-1: no limit) for one key; on kKey it is in
  // `key`.  Keys completed together with it stay queued for the next call.
  Result Next(int timeout_ms, Key* key = nullptr);

  // Reads and drops every key already waiting, queued or half received.
  void Drain();

 private:
  TerminalIo& io_;
  KeyParser parser_;
  std::vector<Key> queued_;
  int64_t last_ms_ = -1;
};

}  // namespace tabview
