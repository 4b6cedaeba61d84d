// Running one element dialog on a row of our own: the application object's protocol
// members set as the main window sets them, the dialog driven through its template.
#pragma once

#include "stdafx.h"

#include "ElementModifiers.h"
#include "HaldurArm.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace elementtest {

inline CString Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// String `id` formatted with the label string `label`.
inline CString Message(UINT id, UINT label)
{
    CString text;
    text.Format(Str(id), Str(label).GetString());
    return text;
}

class ElementDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.SetThreadLanguage();
        Prepare(true, {}, {});
    }

    // The row (20 entries at least), the mode, the Ids in use and the proposed Id.
    void Prepare(bool modify, std::initializer_list<const char*> row, std::initializer_list<const char*> ids,
                 const char* proposed = "")
    {
        m_row.assign(20, CString());
        int i = 0;
        for (const char* v : row)
            m_row[i++] = v;
        m_ids = CElementIds(ids);
        theApp.m_pCurrentRow = m_row.data();
        theApp.m_pRowColumnNames = nullptr;
        theApp.m_nRowColumns = 0;
        theApp.m_bModifyMode = modify ? 1 : 0;
        theApp.m_strProposedId = proposed;
        theApp.m_pElementIds = &m_ids;
        theApp.m_nElementCount = m_ids.Loaded();
        theApp.m_bRowChanged = -1;
    }

    // A lookup list of the application object: names "<prefix> <id>" for the Ids given.
    void Lookup(CString*& names, CString*& ids, int& count, std::vector<CString>& keepNames,
                std::vector<CString>& keepIds, std::initializer_list<const char*> values, const char* prefix)
    {
        keepIds.assign(values.begin(), values.end());
        keepNames.clear();
        for (const CString& id : keepIds)
            keepNames.push_back(CString(prefix) + " " + id);
        names = keepNames.data();
        ids = keepIds.data();
        count = (int)keepIds.size();
    }

    // Runs dialog D with `action` inside it; `setup` runs between construction and DoModal.
    template <class D>
    INT_PTR Run(const std::function<void(CDialog&)>& action, const std::function<void(D&)>& setup = {})
    {
        TestDriver::OnDialog(D::IDD, action);
        D dlg(nullptr);
        if (setup)
            setup(dlg);
        return dlg.DoModal();
    }

    // Presses OK expecting a refusal: returns the message shown and leaves with Cancel.
    static CString Refusal(CDialog& d)
    {
        const size_t before = TestDriver::MessageBoxes().size();
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&d, IDOK);
        CString text;
        if (TestDriver::MessageBoxes().size() > before)
            text = TestDriver::MessageBoxes().back().text;
        if (::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible())
            TestDriver::Click(&d, IDCANCEL);
        return text;
    }

    std::vector<CString> m_row;
    CElementIds m_ids;
};

} // namespace elementtest
