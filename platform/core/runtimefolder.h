// The user's runtime folder: VORNEL_RUNTIME_DIR, else XDG_RUNTIME_DIR, else the user's cache
// folder ($XDG_CACHE_HOME/Vornel or ~/.cache/Vornel), never a folder other users share. The
// single-instance lock files lie there, the layer's temporary folder (GetTempPath) and the
// programs' working copies below it: two users, or two copies of a program started with
// different runtime folders, never share one.
//
// A place of that order is used only when its path is absolute and it is a real folder (not a
// link) owned by the user (the effective user), that the user may read, write and open and no
// one else may: mode 0700, as Qt asks of its own runtime folder. The owner's mode bits decide,
// so root passes over a folder of 0500 or 0000 as any user does; a folder the user still cannot
// write in (a read-only file system) is passed over too. Otherwise the next place is used, and
// stderr says once which folder was passed over and why. A missing place is made (0700, whatever
// the umask). The cache folder, the last place, is the user's own: another mode of it is made
// 0700; when it is a link, not a folder, another user's or still unusable, there is no runtime
// folder, and the folder given names no place (below the null device), so every use of it fails
// with its caller's own message and nothing is written anywhere.
#pragma once

#include <string>

std::string VafxRuntimeFolder();

// The host folder `relative` ("/" between folders; empty for the runtime folder itself) below
// the user's runtime folder, without a trailing "/". Each folder on the way is opened from the
// one above without following a link: a missing one is made readable, writable and openable
// by the user only (0700), an existing one of the user's own with a looser mode is made 0700,
// so no other user can make it first, put a file in it or plant a link there. One that is a
// link, or another user's, is never written through: the folder given then names no place, and
// the failure shows when it is used.
std::string VafxUserFolder(const std::string& relative);
