/*
 * Hands the command line to ViewerMain and returns its status.
 */
#include "app/process_services.h"

int main(int argc, char** argv) { return tabview::ViewerMain(argc, argv); }
