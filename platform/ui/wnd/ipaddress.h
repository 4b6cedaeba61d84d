// The IP address control ("SysIPAddress32") and CIPAddressCtrl: four fields of up to
// three digits, 0 to 255, separated by dots. A blank field reads 0; '.' or a third
// digit moves to the next field, and a field left above 255 becomes 255.
#pragma once

#include "ui/wnd/cwnd.h"

#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)  // lParam: the address (MAKEIPADDRESS)
#define IPM_GETADDRESS (WM_USER + 102)  // lParam: DWORD*; returns the non-blank fields
#define IPM_SETFOCUS (WM_USER + 104)    // wParam: the field (0-3)
#define IPM_ISBLANK (WM_USER + 105)

#define MAKEIPADDRESS(b1, b2, b3, b4) \
    ((LPARAM)(((DWORD)(BYTE)(b1) << 24) | ((DWORD)(BYTE)(b2) << 16) | ((DWORD)(BYTE)(b3) << 8) | (DWORD)(BYTE)(b4)))
#define FIRST_IPADDRESS(x) (((x) >> 24) & 0xff)
#define SECOND_IPADDRESS(x) (((x) >> 16) & 0xff)
#define THIRD_IPADDRESS(x) (((x) >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) ((x) & 0xff)

class CIPAddressCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL IsBlank() const;
    void ClearAddress();
    // The number of non-blank fields; blank fields give 0.
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    int GetAddress(DWORD& dwAddress) const;
    void SetAddress(DWORD dwAddress);
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
    void SetFieldFocus(WORD nField);
};
