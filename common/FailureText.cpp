/*
 * Turns file and SQLite exceptions into readable reasons. File errors go through
 * CFileException::GetErrorMessage with the path cut to its last component. Database errors use
 * VafxPlainErrorText, or sqlite3_errstr of the code when that yields nothing.
 */
#include "FailureText.h"

#include <algorithm>

CString FileFailureReason(const CFileException& e)
{
    // The file by its name: the folder was the user's choice, the name is what tells.
    CFileException named(e.m_cause, e.m_lOsError, e.m_strFileName);
    // Either separator counts. With neither, ReverseFind gives -1 and Mid(0) keeps the whole name,
    // so "C:\out/a.txt" becomes "a.txt".
    const int slash = std::max(named.m_strFileName.ReverseFind('\\'), named.m_strFileName.ReverseFind('/'));
    named.m_strFileName = named.m_strFileName.Mid(slash + 1);
    char text[1024] = {};
    named.GetErrorMessage(text, sizeof text);
    return text;
}

CString DiskFullReason(const CString& strFileName)
{
    return FileFailureReason(CFileException(CFileException::diskFull, ERROR_DISK_FULL, strFileName));
}

CString DatabaseFailureReason(const CppSQLite3Exception& e)
{
    const CString reason = VafxPlainErrorText(e.errorMessage());
    if (!reason.IsEmpty())
        return reason;
    const char* plain = sqlite3_errstr(e.errorCode());
    return plain ? CString(plain) : CString();
}

CString WithReason(const CString& message, const CString& reason)
{
    return reason.IsEmpty() ? message : message + "\n" + reason;
}
