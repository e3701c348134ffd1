/*
 * Turns timed terminal reads into single keys. Next() serves the queue first, then reads bytes and
 * feeds them to the parser with the time passed, which is how a lone Escape is told from the start
 * of a sequence.
 */
#include "display/key_reader.h"

#include <algorithm>

namespace tabview {

KeyReader::Result KeyReader::Next(int timeout_ms, Key* key) {
  const int64_t start = io_.NowMs();
  if (last_ms_ < 0) last_ms_ = start;
  for (;;) {
    if (!queued_.empty()) {
      if (key) *key = queued_.front();
      queued_.erase(queued_.begin());
      return Result::kKey;
    }
    int64_t now = io_.NowMs();
    int wait = timeout_ms;
    // Counted from `start`, so bytes that complete no key don't extend the caller's limit.
    if (timeout_ms >= 0) wait = static_cast<int>(std::max<int64_t>(0, start + timeout_ms - now));
    if (parser_.pending()) {
      int escape_wait = parser_.WaitLeftMs();
      // An undecided Escape bounds the wait even when the caller set no limit.
      wait = wait < 0 ? escape_wait : std::min(wait, escape_wait);
    }
    std::string bytes;
    TerminalIo::ReadResult r = io_.Read(wait, bytes);
    now = io_.NowMs();
    std::vector<Key> keys = parser_.Feed(bytes, static_cast<int>(now - last_ms_));
    last_ms_ = now;
    queued_.insert(queued_.end(), keys.begin(), keys.end());
    if (!queued_.empty()) continue;
    switch (r) {
      case TerminalIo::ReadResult::kResized: return Result::kResized;
      case TerminalIo::ReadResult::kNoInput:
        if (parser_.pending()) {  // input ended: a last Escape is a key now
          queued_ = parser_.Feed("", KeyParser::kEscapeTimeoutMs);
          if (!queued_.empty()) continue;
        }
        return Result::kNoInput;
      case TerminalIo::ReadResult::kTimeout:
      case TerminalIo::ReadResult::kBytes:
        // A pending Escape is settled first, so the call can outlast `timeout_ms` slightly.
        if (timeout_ms >= 0 && now - start >= timeout_ms && !parser_.pending())
          return Result::kTimeout;
        break;
    }
  }
}

void KeyReader::Drain() {
  queued_.clear();
  std::string bytes;
  // The bound ends the loop even if input never stops arriving.
  for (int i = 0; i < 1000; ++i) {
    bytes.clear();
    TerminalIo::ReadResult r = io_.Read(0, bytes);
    if (r != TerminalIo::ReadResult::kBytes && r != TerminalIo::ReadResult::kResized) break;
  }
  parser_.Reset();
  last_ms_ = io_.NowMs();
}

}  // namespace tabview
