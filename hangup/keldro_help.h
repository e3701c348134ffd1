// What `KELDRO --help` and `KELDRO --version` print.
#pragma once

#include <string>

namespace keldro {

// The usage text, lines ending in '\n'.
std::string HelpText();
// "KELDRO" and the version the build gives (PROJECT_VERSION), one line.
std::string VersionText();

}  // namespace keldro
