// The end of the user-interface threads at a program's close.
#pragma once

// Ends every user-interface thread still running, on the GUI thread: its main window is
// asked to close as its close box asks (WM_CLOSE, handled on the window's own thread), a
// window that stays open is destroyed, and the thread's end (ExitInstance, the automatic
// delete) has run when this returns. Nothing waits for another thread meanwhile, so a
// worker calling into the windows never holds it up. A program calls it once its main
// window has closed and before that window's object is freed, so that nothing a tool
// window does as it ends reaches a freed window.
void VafxEndUserInterfaceThreads();
