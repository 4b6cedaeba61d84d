#include "core/printerwait.h"

#include <atomic>

namespace {
std::atomic<bool (*)()> g_onGui{nullptr};
std::atomic<void (*)()> g_enter{nullptr};
std::atomic<void (*)()> g_leave{nullptr};
std::atomic<bool (*)()> g_cancelled{nullptr};

bool OnGui()
{
    bool (*onGui)() = g_onGui;
    return onGui && onGui();
}
}  // namespace

void VafxSetPrinterWaitHooks(const VafxPrinterWaitHooks& hooks)
{
    g_enter = hooks.enter;
    g_leave = hooks.leave;
    g_cancelled = hooks.cancelled;
    g_onGui = hooks.onGui;
}

VafxPrinterWaitScope::VafxPrinterWaitScope() : m_entered(false)
{
    void (*enter)() = g_enter;
    if (enter && g_leave && OnGui()) {
        enter();
        m_entered = true;
    }
}

VafxPrinterWaitScope::~VafxPrinterWaitScope()
{
    if (void (*leave)() = g_leave; m_entered && leave)
        leave();
}

bool VafxWaitCancelled()
{
    bool (*cancelled)() = g_cancelled;
    return cancelled && OnGui() && cancelled();
}
