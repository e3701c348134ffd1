// Fakes of the campaign's folder and of KELDRO's escalation.
#pragma once

#include <map>
#include <set>
#include <string>

#include "campaign.h"
#include "testing/fake_modem.h"
#include "testing/fake_services.h"

namespace linktest::testing {

// Folders and files in memory; the tables are the FakeTableFiles' own.
class FakeCampaignStore : public CampaignStore {
 public:
  explicit FakeCampaignStore(FakeTableFiles& tables) : tables_(tables) {}
  base::Status MakeFolder(const std::string& dir) override;
  base::Status Append(const std::string& path, const std::string& line,
                      int64_t keep_bytes) override;
  base::Status Read(const std::string& path, std::string* text) override;
  base::Status SetAside(const std::string& path, std::string* moved_to) override;

  std::set<std::string> folders;
  std::map<std::string, std::string> files;
  std::string refuse;  // when set, every Append fails with it as its reason

 private:
  FakeTableFiles& tables_;
};

// Puts the fake modem back to command mode when `works`.
class FakeRescue : public ModemRescue {
 public:
  explicit FakeRescue(FakeModem& modem) : modem_(modem) {}
  bool BringBack(Port&, const std::function<void(std::string)>& note) override {
    ++used;
    note("Trying ATH0, if we get an OK, we are done.");
    if (works) modem_.Reset();
    return works;
  }
  bool works = true;
  int used = 0;

 private:
  FakeModem& modem_;
};

}  // namespace linktest::testing
