#include "testing/fake_services.h"

namespace linktest::testing {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

std::string FakeConsole::AllNotes() const {
  std::string all;
  for (const std::string& n : notes) all += n + "\n";
  return all;
}

bool FakeTableFiles::Exists(const std::string& name) {
  for (const auto& [file, bytes] : files) {
    if (Lower(file) == Lower(name)) return true;
  }
  return false;
}

std::string FakeTableFiles::Reserve(const std::string& name, size_t size) {
  if (!reserve_error.empty()) return reserve_error;
  temp_ = "." + name + ".part";
  files[temp_] = "";
  reserved = size;
  return "";
}

void FakeTableFiles::Discard() {
  if (!temp_.empty()) files.erase(temp_);
  temp_.clear();
}

std::string FakeTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                     std::string* kept) {
  kept->clear();
  if (on_write) on_write();
  Discard();
  std::string why = write_error;
  if (why.empty() && Exists(name)) why = "it appeared during the run";
  if (!why.empty()) {
    *kept = name.substr(0, name.size() - 4) + "-kept1.tab";
    files[*kept] = std::string(bytes);
    return why;
  }
  files[name] = std::string(bytes);
  return "";
}

OpenedLink FakeOpener::Open(const std::string& p, int, bool, int) {
  ++opened;
  path = p;
  if (!error.empty() || !port) return {nullptr, error};
  return {std::move(port), "", modem_lines};
}

}  // namespace linktest::testing
