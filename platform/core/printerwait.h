// Waits on a printer that the user may give up.
#pragma once

// Marks the GUI thread's waits inside it as waits on a printer (a transfer or a
// query) that the user may give up: meanwhile the windows of the waiting logical
// thread show the wait cursor, and Escape or a click on a Cancel button (IDCANCEL)
// in them ends the wait at once. From then on every Sleep and socket wait of the
// scope ends at once (a socket wait as a time-out) and VafxWaitCancelled() is
// true, until the outermost scope ends. Off the GUI thread it changes nothing.
class VafxPrinterWaitScope {
public:
    VafxPrinterWaitScope();
    ~VafxPrinterWaitScope();
    VafxPrinterWaitScope(const VafxPrinterWaitScope&) = delete;
    VafxPrinterWaitScope& operator=(const VafxPrinterWaitScope&) = delete;

private:
    bool m_entered;
};
bool VafxWaitCancelled();

