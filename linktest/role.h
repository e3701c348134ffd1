// One end's part in a session, as pure logic: it is told what came from
// the line and when, says what it wants sent and when it wants to be woken,
// and the session loop (session.h) moves the bytes.  Times are
// milliseconds of a monotonic clock.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace linktest {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

class Role {
 public:
  virtual ~Role() = default;
  // Bytes that came from the line at `now`.
  virtual void Received(std::string_view bytes, int64_t now) = 0;
  // What it wants sent next (empty: nothing now).
  virtual std::string_view Outgoing() const = 0;
  // The first `count` bytes of Outgoing() went out at `now`.
  virtual void Sent(size_t count, int64_t now) = 0;
  // When it wants Wake() called even if nothing comes; kNever for never.
  virtual int64_t WakeAt() const = 0;
  virtual void Wake(int64_t now) = 0;
  // True once it has nothing more to do; its outcome is then final.
  virtual bool Finished() const = 0;
};

}  // namespace linktest
