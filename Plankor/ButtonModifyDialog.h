// The standard key face editor: the face of one key of a standard keyboard, composed on
// the layered canvas from a background (picture or colour), up to three text layers and a
// symbol, saved into the key's Tasti row and face files on OK.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "IconButton.h"
#include "KeyFaceDialog.h"

class CButtonModifyDialog : public CKeyFaceDialog {
public:
    explicit CButtonModifyDialog(CWnd* pParent = nullptr);
    ~CButtonModifyDialog() override;

    enum { IDD = IDD_BUTTON_MODIFY };

    // The main window's current layer (on standard keyboards it does not change the key).
    void SetLayer(int layer) { m_nLayer = layer; }

    // ---- state (public: the tests look at it)
    int m_nLayer = 0;
    int m_nScale = 3;
    int m_nCurrentTextLayer = 0;     // canvas id 2-4 of the text being edited, 0 for none

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnBackgroundColor();
    afx_msg void OnBackgroundImage();
    afx_msg void OnSelectFont();
    afx_msg void OnAddText();
    afx_msg void OnCanvasClicked();
    afx_msg void OnDeleteText();
    afx_msg void OnTextChanged();
    afx_msg void OnModifyText();
    afx_msg void OnDeleteAllTexts();
    afx_msg void OnCenterHorizontally();
    afx_msg void OnCenterVertically();
    afx_msg void OnAddSymbol();
    afx_msg void OnDeleteSymbol();
    afx_msg void OnAdaptText();
    DECLARE_MESSAGE_MAP()

    void ReloadLayers();
    void RenderTextLayer(int k, bool picture, bool fromField) override;
    void AddTextLayer(int k, const CString& file);
    void CenterCurrentText(bool horizontally);
    void ShowTools(bool show);
    void EnableTextButtons(bool enable);
    // A .bmp file chosen in a file dialog starting in `folder`; FALSE when cancelled or refused.
    BOOL ChooseBitmapFile(const CString& folder, CString& path);
    // Takes the new background (written as the key's SfondoTemp file) in.
    void TakeBackground(bool picture);

    CEdit m_editText;
    CButton m_checkFit;
    CButton m_checkEasyMove;
    CIconButton m_btnBackgroundColor;
    CIconButton m_btnBackgroundImage;
    CIconButton m_btnSelectFont;
    CIconButton m_btnAdd;
    CIconButton m_btnModify;
    CIconButton m_btnAdapt;
    CIconButton m_btnDelete;
    CIconButton m_btnCenterH;
    CIconButton m_btnCenterV;
    CIconButton m_btnDeleteAll;
    CIconButton m_btnAddSymbol;
    CIconButton m_btnDeleteSymbol;
    CxShadeButton m_btnApply;
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    CFont m_fontApply;
};
