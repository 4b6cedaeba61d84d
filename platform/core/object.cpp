/*
 * Implements run-time class chains and the exception classes that are thrown by pointer. Each
 * CRuntimeClass links to its base, and the chain ends at CObject, whose base is null; IsKindOf
 * walks that chain from the object's own class. ReportError takes its text from the virtual
 * GetErrorMessage and hands it to the reporter stored by SetExceptionReporter. The text helpers
 * fill callers' buffers the Win32 way.
 */
#include "core/object.h"

#include <atomic>
#include <new>

// ---- run-time classes -------------------------------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself.
    // CMemoryException reaches CSimpleException, CException and CObject, then null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

// ---- exceptions ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

namespace {
// Atomic, so installing the reporter on one thread and reporting on another do not race.
std::atomic<ExceptionReporterFn> g_reporter{nullptr};
}

void SetExceptionReporter(ExceptionReporterFn fn) { g_reporter = fn; }

int VafxReportText(LPCTSTR text, UINT nType)
{
    ExceptionReporterFn fn = g_reporter.load();
    return fn ? fn(text, nType) : 0;
}

void VafxCopyText(LPTSTR dest, UINT nMax, const char* text)
{
    if (!dest || nMax == 0)
        return;
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    // Example: "abcé" is 5 bytes, because é takes two. With nMax 5, n becomes 4; text[4] is a
    // continuation byte, so n drops to 3 and "abc" is copied.
    if (n >= nMax) {
        n = nMax - 1;
        // never leave half of a UTF-8 sequence at the end
        while (n > 0 && (((unsigned char)text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

DWORD VafxReturnText(const CString& text, DWORD n, LPTSTR buf)
{
    DWORD len = (DWORD)text.GetLength();
    // n must leave room for the NUL. For "abc", n 3 copies nothing and returns 4, while n 4 copies
    // the text and returns 3.
    if (!buf || n <= len)
        return len + 1;
    std::memcpy(buf, text.GetString(), len + 1);
    return len;
}

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char buf[1024];
    CString text;
    // The base GetErrorMessage returns FALSE, so a plain CException falls back to the string
    // nMessageID and then to the fixed text.
    if (GetErrorMessage(buf, sizeof buf))
        text = buf;
    else if (!nMessageID || !text.LoadString(nMessageID))
        text = "No error message is available.";
    return VafxReportText(text, nType);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    VafxCopyText(lpszError, nMaxError, DefaultMessage());
    return TRUE;
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowUserException() { throw new CUserException; }
