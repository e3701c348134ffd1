/*
 * Runs SaveDialogue on a console and file service that live for one call, returning its Status.
 */
#include "app/run_save_dialogue.h"

#include "core/save_dialogue.h"
#include "platform/posix_dialogue_console.h"
#include "platform/posix_save_files.h"

namespace tabview {

Status RunSaveDialogue(const std::string& table_path) {
  PosixDialogueConsole console;
  PosixSaveFiles files;
  return SaveDialogue(console, files, table_path);
}

}  // namespace tabview
