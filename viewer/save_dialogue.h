// The save dialogue offered after the charts of the default table.
#pragma once

#include "status.h"
#include "text_out.h"

namespace tabview {

// Offers to keep "vantor.tab" under a new name with an identifier.
Status RunSaveDialogue(TextOut& text);

}  // namespace tabview
