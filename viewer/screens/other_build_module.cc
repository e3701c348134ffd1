// A display module of another build, for the test that tabview refuses
// it: its identity is not the program's, and its entry point, which must
// never be called, ends the process.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char* tabview_screens_identity() {
  return "tabview 0.0.0, build other, compiler other, C++ ABI 0/0";
}

extern "C" __attribute__((visibility("default"))) const void* tabview_screen_displays() {
  std::abort();
}
