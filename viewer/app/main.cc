#include "app/viewer_app.h"

int main(int argc, char** argv) { return tabview::ViewerMain(argc, argv); }
