// The user's runtime folder: VORNEL_RUNTIME_DIR, else XDG_RUNTIME_DIR, else the user's cache
// folder ($XDG_CACHE_HOME/Vornel or ~/.cache/Vornel), never a folder other users share. The
// single-instance lock files lie there, the layer's temporary folder (GetTempPath) and the
// programs' working copies below it: two users, or two copies of a program started with
// different runtime folders, never share one. Made by whoever first puts a file there
// (VafxUserFolder).
#pragma once

#include <string>

std::string VafxRuntimeFolder();

// The host folder `relative` ("/" between folders; empty for the runtime folder itself) below
// the user's runtime folder, without a trailing "/". It and its missing parents are made
// readable, writable and openable by the user only (0700), so no other user can make it
// first, put a file in it or plant a link there. A failure to make it shows when it is used.
std::string VafxUserFolder(const std::string& relative);
