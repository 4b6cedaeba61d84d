// Sending and posting window messages, and the default window procedure.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

#include <mutex>
#include <unordered_map>

using namespace vafx;
using namespace vafx::wndapi;

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) return 0;
    return OnGui([&]() -> LRESULT {
        WndState* s = Checked(hWnd);
        if (s && Msg == WM_PAINT && !s->painting && PaintedByLayer(s)) {
            // Painted at once, as a sent WM_PAINT did, and shown.
            PaintSentNow(s);
            return 0;
        }
        return s ? Send(s, Msg, wParam, lParam) : 0;
    });
}

BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) return TRUE;
    if (!State(hWnd)) {
        SetLastError(kInvalidWindowHandle);
        return FALSE;
    }
    // Sent, not posted: it runs before posted messages and during the GUI thread's waits, in
    // order with the other messages this thread sends; only the caller does not wait for it.
    RunOnGuiLater([=] {
        if (WndState* s = State(hWnd)) Send(s, Msg, wParam, lParam);
    });
    return TRUE;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) return TRUE;
    if (hWnd && !State(hWnd)) {
        SetLastError(kInvalidWindowHandle);
        return FALSE;
    }
    return PostMsg(MSG{hWnd, Msg, wParam, lParam, 0, {0, 0}}) ? TRUE : FALSE;
}

LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* lpdwResult)
{
    if (hWnd == HWND_BROADCAST) {
        // No other program of ours listens to broadcasts: the call succeeds at once.
        if (lpdwResult) *lpdwResult = 0;
        return 1;
    }
    if (!State(hWnd)) {
        SetLastError(kInvalidWindowHandle);
        return 0;
    }
    LRESULT r = SendMessage(hWnd, Msg, wParam, lParam);
    if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
    return 1;
}

UINT RegisterWindowMessage(LPCTSTR lpString)
{
    static std::mutex m;
    static std::unordered_map<std::string, UINT> names;
    static UINT next = 0xC100;
    if (!lpString || !*lpString) return 0;
    std::string key(lpString);
    for (char& c : key) c = (char)std::tolower((unsigned char)c);
    std::lock_guard<std::mutex> lock(m);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    return names[key] = next++;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return OnGui([&]() -> LRESULT { return CallClassProc(State(hWnd), Msg, wParam, lParam); });
}
