// The touch key face editor: the face of one key of the touch keyboard, its background
// colour, the size of its first text, its key type, and the five panel keys that share one
// face. OK stores the face in the Tasti rows and face files; the caller writes the key
// type and labels into the keyboard database.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "KeyFaceDialog.h"
#include "KeyFaceValue.h"
#include "ProductTargetFunctions.h"

#include <vector>

class CButtonTouchModifyDialog : public CKeyFaceDialog {
public:
    explicit CButtonTouchModifyDialog(CWnd* pParent = nullptr);
    ~CButtonTouchModifyDialog() override;

    enum { IDD = IDD_BUTTON_TOUCH_MODIFY };

    void SetLayer(int layer) { m_nLayer = layer; }
    void SetPanelKey(BOOL panelKey) { m_bPanelKey = panelKey != FALSE; }
    void SetPanelIndex(int index) { m_nPanelIndex = index; }
    // Key_Type of the key's Keyboard row (decimal; the digits before the first other character).
    void SetKeyType(const CString& type) { m_nKeyType = atoi(type); }
    void SetMultiplicity(int multiplicity) { m_nMultiplicity = multiplicity; }
    void SetCommandId(const CString& id) { m_strCommandId = id; }
    void SetParameter(const CString& parameter) { m_strParameter = parameter; }
    // The key type chosen: 0, 1, 2 or 4.
    int GetKeyType() const { return m_nKeyType; }

    // ---- state (public: the tests look at it)
    int m_nLayer = 0;
    bool m_bPanelKey = false;
    int m_nPanelIndex = 0;
    int m_nKeyType = 0;
    int m_nMultiplicity = 1;
    CString m_strCommandId;
    CString m_strParameter;
    CString m_strWrappedText;        // text layer 1 with at most one line feed
    int m_nSelectedTextLayer = 0;    // canvas id 2-4, 0 for none
    int m_nFoundFontEntry = 0;
    int m_nFoundFontHeight = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnColorChange();
    afx_msg void OnFontSizeChange();
    afx_msg void OnKeyTypeChange();
    afx_msg void OnCanvasClick();
    afx_msg void OnTextChange();
    afx_msg void OnApplyText();
    afx_msg void OnPasteText();
    DECLARE_MESSAGE_MAP()

    void FillLists();
    void SelectFontSizeEntry(int height);
    // The colour list entry of a background value.
    void SelectColorEntry(const CString& background);
    // The background colour of a colour list entry (that of entry 0 for no entry).
    static COLORREF ColorFromEntry(int entry) { return ColourOfCode(entry); }
    // Text layer 1 with at most one line feed, measured in the font selected in `dc` against
    // the canvas (three keys wide).
    CString WrapFirstText(const CString& text, CDC* dc) const
    {
        return BreakAtLastBlank(text, dc, m_nCanvasWidth);
    }
    void SelectKeyTypeEntry(int type);
    void ComposeFace();
    void RenderTextLayer(int k, bool picture, bool fromField) override;
    void AddTextLayer(int k, const CString& file);
    void ReadElementDescription();

    CEdit m_editText;
    CEdit m_editDescription;
    CButton m_checkFit;
    CButton m_btnPaste;
    CComboBox m_comboFontSize;
    CComboBox m_comboColor;
    CComboBox m_comboKeyType;
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    CProductTargetFunctions m_catalogue;
};
