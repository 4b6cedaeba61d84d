// The user's runtime folder: VORNEL_RUNTIME_DIR, else XDG_RUNTIME_DIR, else the user's cache
// folder ($XDG_CACHE_HOME/Vornel or ~/.cache/Vornel), never a folder other users share. The
// single-instance lock files lie there, and the programs keep their working copies below it:
// two users, or two copies of a program started with different runtime folders, never share
// one. Made by whoever first puts a file there.
#pragma once

#include <string>

std::string VafxRuntimeFolder();
