// The save dialogue with the process's own services.
#pragma once

#include <string>

#include "core/status.h"

namespace tabview {

// The dialogue on the process's standard input and output and the real file
// system (core/save_dialogue.h tells what it returns and leaves).  The
// caller has left the graphics screen.
Status RunSaveDialogue(const std::string& table_path);

}  // namespace tabview
