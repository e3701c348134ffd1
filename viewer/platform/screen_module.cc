#include "platform/screen_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace tabview {
namespace {

// The folder of the running program, with its final "/"; "" if unknown.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

}  // namespace

Status FindScreenDisplays(const ScreenDisplayEntries** entries) {
  static const ScreenDisplayEntries* loaded = nullptr;
  const ScreenDisplayEntries* registered = RegisteredScreenDisplays();
  if (registered == nullptr) registered = loaded;
  if (registered == nullptr) {
    const std::string module = ProgramFolder() + kScreenModuleFile;
    // Never closed: its code stays in use (signal handlers) until the end.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      return Status(StatusCode::kInternal, "cannot load the window and terminal displays: " +
                                               std::string(why ? why : module));
    }
    using Entry = const ScreenDisplayEntries* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kScreenModuleEntry));
    if (entry == nullptr)
      return Status(StatusCode::kInternal, module + ": not a display module of this program");
    registered = loaded = entry();
  }
  *entries = registered;
  return Status::Ok();
}

}  // namespace tabview
