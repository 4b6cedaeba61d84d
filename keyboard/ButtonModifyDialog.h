// The standard key face editor: the face of one key of a standard keyboard, composed on
// the layered canvas from a background (picture or colour), up to three text layers and a
// symbol, saved into the key's Tasti row and face files on OK.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "IconButton.h"
#include "KeyFaceFiles.h"
#include "LayeredBitmapCtrl.h"

class CButtonModifyDialog : public CDialog {
public:
    explicit CButtonModifyDialog(CWnd* pParent = nullptr);
    ~CButtonModifyDialog() override;

    enum { IDD = IDD_BUTTON_MODIFY };

    // The main window's current layer (on standard keyboards it does not change the key).
    void SetLayer(int layer) { m_nLayer = layer; }

    // ---- state (public: the tests look at it)
    CLayeredBitmapCtrl m_canvas;
    int m_nLayer = 0;
    int m_nKey = 0;
    CString m_strKeyTitle;
    CString m_strProjectName;
    int m_nScale = 3;
    int m_nCanvasWidth = 0;
    int m_nCanvasHeight = 0;
    bool m_bPictureBackground = false;
    COLORREF m_crBackground = 0;
    CString m_strWorkFolder;
    CString m_strWorkingBackground;  // empty until the key has a background
    CString m_strBackupFolder;
    bool m_bKeyExisted = false;
    KeyFaceSlot m_slots[3];
    int m_nTextCount = 0;
    CString m_strPresentLayers;
    int m_nCurrentTextLayer = 0;     // canvas id 2-4 of the text being edited, 0 for none
    LOGFONT m_lfEdit{};
    CFont m_fontEdit;
    COLORREF m_crText = 0;
    bool m_bFontChanged = false;
    bool m_bSymbol = false;
    CPoint m_ptSymbol{0, 0};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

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
    void AddSymbolLayer(bool atStoredPosition);
    // Draws text slot k (1-3) from its stored state or from the text field, writes its Testo
    // file and puts it on the canvas.
    void RenderTextLayer(int k, bool picture, bool fromField);
    void AddTextLayer(int k, const CString& file);
    // Draws every present text again from its stored state, at its stored position.
    void RenderStoredTexts();
    void CenterCurrentText(bool horizontally);
    void ReadBackTextPositions();
    void ReadBackSymbolPosition();
    void ShowTools(bool show);
    void EnableTextButtons(bool enable);
    void Enable(int id, bool enable);
    // A .bmp file chosen in a file dialog starting in `folder`; FALSE when cancelled or refused.
    BOOL ChooseBitmapFile(const CString& folder, CString& path);
    // Writes a bitmap as the key's SfondoTemp file and takes the new background in.
    void TakeBackground(CBitmap& bitmap, bool picture);
    CString TestoFile(int k) const;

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
    CKeyFaceBackup m_backup;
};
