#include "platform/screen_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "files/name_match.h"

namespace tabview {
namespace {

// The module's folder relative to the program's, as installed
// ("../lib/<multiarch>/tabview"); the build system sets it.
#ifndef TABVIEW_MODULE_DIR_FROM_PROGRAM
#define TABVIEW_MODULE_DIR_FROM_PROGRAM ""
#endif

// The folder of the running program, with its final "/"; "" if unknown.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

// Where the module is: in the installed library folder, found from the
// program's own place so that a moved prefix still works, else beside the
// program (the build tree).  Returns the installed place when neither file
// exists, so that the message names where the module belongs.
std::string ModulePath() {
  const std::string folder = ProgramFolder();
  const std::string beside = folder + kScreenModuleFile;
  const std::string relative = TABVIEW_MODULE_DIR_FROM_PROGRAM;
  // Without the program's folder no path is formed from the current one.
  if (relative.empty() || folder.empty()) return beside;
  // The program's path is free of links, so "bin/.." is its parent.
  const std::string installed =
      base::LexicallyNormal(folder + relative + "/" + kScreenModuleFile);
  if (access(installed.c_str(), F_OK) != 0 && access(beside.c_str(), F_OK) == 0) return beside;
  return installed;
}

const ScreenDisplayEntries* loaded = nullptr;  // by FindScreenDisplays

// The module's entries once its identity is found to be this build's; a
// module of another build, or none, is refused before anything else of it
// is called.
Status EntriesOf(void* handle, const std::string& module, const ScreenDisplayEntries** entries) {
  using Identity = const char* (*)();
  auto identity = reinterpret_cast<Identity>(dlsym(handle, kScreenModuleIdentity));
  using Entry = const ScreenDisplayEntries* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kScreenModuleEntry));
  if (identity == nullptr || entry == nullptr)
    return Status(StatusCode::kInternal, module + ": not a display module of this program");
  const char* theirs = identity();
  const std::string mine = BuildIdentity();
  if (theirs == nullptr || mine != theirs)
    return Status(StatusCode::kInternal,
                  module + ": the display module of another build (" +
                      (theirs ? std::string(theirs) : "no identity") + "), not of this " + mine);
  *entries = entry();
  return Status::Ok();
}

}  // namespace

std::string MissingScreenModule() {
  if (RegisteredScreenDisplays() != nullptr || loaded != nullptr) return "";
  const std::string module = ModulePath();
  return access(module.c_str(), F_OK) != 0 && errno == ENOENT ? module : "";
}

Status FindScreenDisplays(const ScreenDisplayEntries** entries) {
  const ScreenDisplayEntries* registered = RegisteredScreenDisplays();
  if (registered == nullptr) registered = loaded;
  if (registered == nullptr) {
    const std::string module = ModulePath();
    // Never closed: its code stays in use (signal handlers) until the end.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      return Status(StatusCode::kInternal, "cannot load the window and terminal displays: " +
                                               std::string(why ? why : module));
    }
    Status s = EntriesOf(handle, module, &loaded);
    if (!s.ok()) return s;
    registered = loaded;
  }
  *entries = registered;
  return Status::Ok();
}

}  // namespace tabview
