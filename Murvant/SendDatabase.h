// "Send Database": the date range of the journal copy to mail (dialog 158), and the hand-off
// of the copy, or of the fiscal memory as it is, to the mail program.
#pragma once

#include "stdafx.h"
#include "resource.h"

class CSelezioneDateInvio : public CDialog {
public:
    explicit CSelezioneDateInvio(CWnd* pParent = nullptr);
    enum { IDD = IDD_SELECT_DATES };

    // The allowed range, as eight-digit year-month-day texts, before the dialog runs.
    void SetRange(const CString& lowest, const CString& highest);
    // The chosen bounds after OK, as eight-digit year-month-day texts.
    CString GetFrom() const { return m_strFrom; }
    CString GetTo() const { return m_strTo; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strLowest, m_strHighest, m_strFrom, m_strTo;
};

// The mail hand-off command: VORNEL_MAIL_COMMAND when set, else "xdg-email".
CString MailCommand();
// Hands `file` to the mail program as the attachment of a new mail with this subject. 0 when
// the program took it; -1 when no such program is found; otherwise the program's exit status.
int HandOffMail(const CString& subject, const CString& file);
// The message of a hand-off that failed with this result, in the thread's language: what
// failed, then on a line of its own why, where the result tells it (the exit codes of
// xdg-email: 2 the file is missing, 3 no mail program is set up, 4 the mail program failed,
// 5 the file cannot be read). Empty for a hand-off that succeeded.
CString MailFailureText(int result);
