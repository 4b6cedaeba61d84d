// Plankor: the keyboard designer. The application object (theApp) drives the program; the
// layer's entry point starts it.
#include "stdafx.h"
#include "Plankor.h"

int main(int argc, char* argv[])
{
    // theApp lives in the designer's library: taking its address here links it in.
    CWinApp* volatile app = &theApp;
    (void)app;
    return AfxWinMain(argc, argv);
}
