// The save dialogue offered after the charts of the default table: keep the
// table under a new name with an identifier as its first header line.
#pragma once

#include <string>

#include "core/dialogue_console.h"
#include "core/save_files.h"
#include "core/status.h"

namespace tabview {

// Asks whether to save, for the new name and for the identifier, then moves
// the table loaded from `table_path` to the new name and writes the
// identifier over its first header line.  Returns Ok when the user declined
// or the table was saved; kNoInput when the input ended while a question
// waited (no file touched); kCannotWrite when the move failed (the table
// untouched, nothing created) or the identifier could not be written (the
// table has its new name, bytes 80 on unchanged).
Status SaveDialogue(DialogueConsole& console, SaveFiles& files, const std::string& table_path);

}  // namespace tabview
