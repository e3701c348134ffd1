#include "viewer_app.h"

namespace tabview {

int ViewerMain(int, char**) { return 0; }

}  // namespace tabview
