// HaldurXG: the printer database editor. The application object (theApp) drives the
// program; the layer's entry point starts it.
#include "stdafx.h"
#include "HaldurArm.h"

int main(int argc, char* argv[])
{
    return AfxWinMain(argc, argv);
}
