// Test-only overrides of the network layer, read from the environment.
#pragma once

#include "core/wintypes.h"

// The printers' fixed ports: FTP 21 and the UDP query port 15021. Tests move
// them to free ports with VORNEL_FTP_PORT and VORNEL_UDP_PORT; without those
// variables a port stays what the program asked for.
constexpr UINT kFixedFtpPort = 21;
constexpr UINT kFixedPrinterUdpPort = 15021;
UINT NetPeerPort(UINT port);

// Whether the loopback interface counts as a network adapter
// (VORNEL_SHOW_LOOPBACK=1; tests and the printer simulator use it).
bool NetShowLoopback();

// The longest a whole FTP transfer may take, however steadily its data comes: the
// caller's fallback, or VORNEL_FTP_DEADLINE_MS milliseconds (tests).
DWORD NetTransferDeadlineMs(DWORD fallback);

// How long a given-up FTP transfer waits for the server's answers to its abort before
// the control connection is dropped: the caller's fallback, or VORNEL_FTP_ABORT_MS
// milliseconds (tests on a loaded machine, where a test server may answer late).
DWORD NetAbortReplyMs(DWORD fallback);
