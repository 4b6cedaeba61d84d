/*
 * Keeps a process-wide set of live kernel objects, so a HANDLE is simply an object's address that
 * is accepted only while it is in the set. VafxNewHandle adds the address, VafxHandleObject checks
 * it under the mutex, and CloseHandle removes it and deletes the object.
 */
#include "core/handles.h"

#include <mutex>
#include <unordered_set>

namespace {
std::mutex g_handleMutex;
std::unordered_set<VafxKernelObject*>& Handles()
{
    static auto* set = new std::unordered_set<VafxKernelObject*>;  // lives until exit
    return *set;
}
} // namespace

HANDLE VafxNewHandle(VafxKernelObject* object)
{
    if (!object)
        return NULL;
    std::lock_guard<std::mutex> lock(g_handleMutex);
    Handles().insert(object);
    return static_cast<HANDLE>(object);
}

VafxKernelObject* VafxHandleObject(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto* object = static_cast<VafxKernelObject*>(h);
    if (!h || h == INVALID_HANDLE_VALUE || !Handles().count(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

BOOL CloseHandle(HANDLE hObject)
{
    VafxKernelObject* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        auto* candidate = static_cast<VafxKernelObject*>(hObject);
        // Erasing under the lock before the delete makes a second CloseHandle of the same handle
        // fail rather than delete twice. The delete itself runs after the lock is released.
        if (hObject && hObject != INVALID_HANDLE_VALUE && Handles().erase(candidate))
            object = candidate;
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete object;
    return TRUE;
}
