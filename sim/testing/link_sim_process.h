// The built link_sim, for the tests that run programs over it (sim_test,
// linktest's).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sim::testing {

// link_sim with `options`, until destroyed (then stopped by SIGTERM and
// reaped); a() and b() are its two ends' pseudo-terminals as it names them
// on its first line, both "" when it did not start.
class LinkSim {
 public:
  explicit LinkSim(const std::vector<std::string>& options);
  ~LinkSim();
  LinkSim(const LinkSim&) = delete;
  LinkSim& operator=(const LinkSim&) = delete;
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }

 private:
  pid_t pid_ = -1;
  std::string a_, b_;
};

}  // namespace sim::testing
