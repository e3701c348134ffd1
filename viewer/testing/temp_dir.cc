/*
 * Creates a uniquely named directory, serves files by name inside it and deletes the whole tree on
 * destruction.
 */
#include "testing/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tabview {

TempDir::TempDir(const std::string& parent) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string templ = base + "/tabview-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable buffer.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code overload reports a failed removal without throwing, which matters in a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
  std::ifstream in(At(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file sets failbit on `bytes`, yet str() still gives the empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> TempDir::Names() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::map<std::string, std::string> TempDir::Files() const {
  std::map<std::string, std::string> files;
  for (const std::string& name : Names()) files[name] = Read(name).value_or("<unreadable>");
  return files;
}

}  // namespace tabview
