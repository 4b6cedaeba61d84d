// The end of the user-interface threads at a program's close.
#pragma once

// Ends every user-interface thread still running, on the GUI thread: its main window is
// asked to close as its close box asks (WM_CLOSE, handled on the window's own thread), a
// window that stays open is destroyed, and the thread's end (ExitInstance, the automatic
// delete) has run when this returns. Nothing waits for another thread meanwhile, so a
// worker calling into the windows never holds it up. The program's main dialog calls it
// as its modal loop ends, before it is destroyed (CDialog::DoModal): the tool windows it
// owns close as their close box closes them, while the main window still stands, instead
// of going with it unasked, and none is left when the program frees the dialog.
void VafxEndUserInterfaceThreads();
