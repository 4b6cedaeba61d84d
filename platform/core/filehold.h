// How a file made beside a name (core/besidefile.h), or any other file that marks work in
// progress, is held: an open-file-description lock on the byte kVafxBesideLockByte, which
// belongs to the descriptor, so that a clean-up in this or another process can tell work
// that is still going on from what a killed process left.
#pragma once

#include <string>

// Takes the hold's lock on `fd` (F_WRLCK for a descriptor open for writing, else F_RDLCK).
// 0, or the errno of the refusal.
int VafxLockHold(int fd, short type);

// Whether the refusal `error` of VafxLockHold says another descriptor holds the lock (rather
// than that the file system keeps no locks).
bool VafxHeldElsewhere(int error);

// Whether the descriptor's file is still the one under `name` in the folder `dir`.
bool VafxStillNamed(int fd, int dir, const std::string& name);
