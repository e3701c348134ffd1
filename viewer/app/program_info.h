// What tabview says about itself: the help text and the version line, asked
// for by a command line of one argument, --help, -h or --version.
#pragma once

#include <optional>
#include <string>

namespace tabview {

// The usage text for "--help" and "-h", the version line for "--version";
// nullopt for any other command tail (then read as a table name and
// switches).  Every line ends in '\n'; plain ASCII.
std::optional<std::string> ProgramInfoFor(const std::string& tail);

}  // namespace tabview
