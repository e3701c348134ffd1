// What KELDRO prints, as the tests expect it word for word: the banner
// every run starts with, the usage lines, the complaint about DTE and the
// hang-up attempt's line.
#pragma once

#include <string>

namespace keldro::testing {

inline const std::string kBanner =
    "Keldro version 2.0  Copyright (C) the Keldro authors. All rights "
    "reserved.\n\n";
inline const std::string kUsage =
    "KELDRO port_no   as in KELDRO 3\n"
    "  note: to use a non-standard port set COMA as in SET COMA=3f8,2\n";
inline const std::string kDteLines =
    "Environment DTE Not set correctly.\n"
    "Use on of 2400, 4800, 9600, 19200, 38400, 57600, 115200\n";
inline const std::string kTry = "Trying ATH0, if we get an OK, we are done.\n";

}  // namespace keldro::testing
