#include "save_dialogue.h"

namespace tabview {

// Placeholder until the dialogue itself lands: offers nothing.
Status RunSaveDialogue(TextOut&) { return Status::Ok(); }

}  // namespace tabview
