// HaldurXG: the printer database editor. Its application object (theApp) drives the program.
#include "vafx.h"

int main(int argc, char* argv[]) { return AfxWinMain(argc, argv); }
