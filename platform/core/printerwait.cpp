/*
 * Enters and leaves the printer wait through the installed wait hooks, but only when the needed
 * hooks exist and onGui reports the GUI thread. m_entered makes the destructor leave only a wait
 * this scope entered.
 */
#include "core/printerwait.h"

#include "core/waitio.h"

VafxPrinterWaitScope::VafxPrinterWaitScope() : m_entered(false)
{
    VafxWaitHooks hooks = VafxCurrentWaitHooks();
    if (hooks.enterPrinterWait && hooks.leavePrinterWait && hooks.onGui && hooks.onGui()) {
        hooks.enterPrinterWait();
        m_entered = true;
    }
}

VafxPrinterWaitScope::~VafxPrinterWaitScope()
{
    if (void (*leave)() = VafxCurrentWaitHooks().leavePrinterWait; m_entered && leave)
        leave();
}

bool VafxWaitCancelled()
{
    VafxWaitHooks hooks = VafxCurrentWaitHooks();
    return hooks.printerWaitCancelled && hooks.onGui && hooks.onGui() && hooks.printerWaitCancelled();
}
