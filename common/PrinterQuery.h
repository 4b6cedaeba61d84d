// The printers' UDP query protocol: finding the printers of a LAN segment and
// asking one printer for its free storage.
//
// A query is 18 ASCII bytes "<QZ><FETHQ><" + item + ">" sent three times to
// port 15021. An answer starts with the same text with FETHA in place of
// FETHQ, has a two-digit decimal length at offset 19 and the value at offset
// 23. Answers are recognised by their sender's address and their head.
#pragma once

#include "vafx.h"

#include <functional>
#include <vector>

// The query items.
#define PRINTER_ITEM_SERIAL "SRNUM"        // serial number: gives the product code
#define PRINTER_ITEM_REGISTRATION "MATRF"  // fiscal registration number
#define PRINTER_ITEM_FREE_SPACE "FREES"    // free storage bytes

constexpr UINT PRINTER_QUERY_PORT = 15021;

// One MATRF answer of a discovery: the registration number and the index of
// the accepted printer that sent it.
struct PrinterRow {
    CString strRegistration;
    int nPrinter = -1;
};

// Tells whether a printer with this product code is wanted and, if so, gives
// its model display name.
using PrinterAcceptFn = std::function<bool(const CString& productCode, CString& modelName)>;

// Dotted quad to a 32-bit value, first group in the highest byte. Groups are
// read digit by digit without checks; a group above 255 spills into the next
// byte and missing groups count as 0.
DWORD ParseIpAddress(const CString& text);
// "%d.%d.%d.%d" of the four bytes, highest first.
CString FormatIpAddress(DWORD value);
// The journal viewer's names of the same two conversions.
inline DWORD IpTextToNumber(const CString& text) { return ParseIpAddress(text); }
inline CString IpNumberToText(DWORD value) { return FormatIpAddress(value); }
// The address with every bit outside the mask set, through the viewer's two conversions:
// the broadcast address of the viewer's (and the editor's) printer search.
CString MakeBroadcastAddress(const CString& address, const CString& mask);
// Whether the received text answers the item; then the value. An answer whose
// text is shorter than its length field says is no answer.
bool ParsePrinterAnswer(const CString& text, LPCTSTR item, CString& value);

// Broadcasts SRNUM then MATRF and collects the answers (about 4 s). The
// accepted printers go to the two index-aligned lists; each MATRF answer of an
// accepted printer adds a row. At most 256 printers are listed (three rows each), and
// a flood of answers or of junk neither makes it last longer nor crowds the printers'
// answers out. FALSE when the socket cannot be made ready (then nothing is sent and the
// lists stay as they were).
BOOL DiscoverLanPrinters(const CString& broadcastAddress, const PrinterAcceptFn& accept,
                         CStringArray& addresses, CStringArray& modelNames, std::vector<PrinterRow>& rows);
// Asks one printer for its free storage (up to about 10 s). FALSE when the
// socket cannot be made ready or no answer came from that address.
BOOL QueryPrinterFreeSpace(const CString& address, DWORD& freeBytes);
