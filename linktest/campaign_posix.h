// The real campaign folder and KELDRO's escalation on the real port.
#pragma once

#include <string>

#include "campaign.h"

namespace linktest {

class PosixCampaignStore : public CampaignStore {
 public:
  base::Status MakeFolder(const std::string& dir) override;
  base::Status Append(const std::string& path, const std::string& line,
                      int64_t keep_bytes) override;
  base::Status Read(const std::string& path, std::string* text) override;
  base::Status SetAside(const std::string& path, std::string* moved_to) override;
};

// keldro::HangUp (hangup/hangup_procedure.h) on the serial port under the
// campaign's Port, which stays open: the procedure's Close is held back.
class KeldroRescue : public ModemRescue {
 public:
  bool BringBack(Port& port, const std::function<void(std::string)>& note) override;
};

// Now in UTC with milliseconds, "2026-12-25T22:30:00.123Z".
std::string UtcNow();

}  // namespace linktest
