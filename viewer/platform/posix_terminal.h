// The real terminal: the process's standard input and output.
#pragma once

#include <memory>

#include "core/terminal_io.h"

namespace tabview {

// The process's own terminal (standard input and output).
std::unique_ptr<TerminalIo> MakePosixTerminal();

}  // namespace tabview
