// Umbrella header of this module: UDP sockets, the adapter list and the
// WinINet-style FTP client.
#pragma once

#include "core/core.h"
#include "net/winsock.h"
#include "net/iphlp.h"
#include "net/wininet.h"
