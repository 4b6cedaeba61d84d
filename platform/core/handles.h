// Kernel-object handles. A HANDLE of the layer points to a VafxKernelObject; modules that
// add kinds of handles (events, threads ...) derive from it and register the object with
// VafxNewHandle. CloseHandle validates the handle and deletes the object.
#pragma once

#include "core/wintypes.h"

class VafxKernelObject {
public:
    virtual ~VafxKernelObject() = default;
};

// Registers `object` and returns its handle (the object's address).
HANDLE VafxNewHandle(VafxKernelObject* object);
// The object of a live handle, or NULL (and ERROR_INVALID_HANDLE).
VafxKernelObject* VafxHandleObject(HANDLE h);
template <class T>
T* VafxHandleAs(HANDLE h) { return dynamic_cast<T*>(VafxHandleObject(h)); }

BOOL CloseHandle(HANDLE hObject);
