// What the two key face editors share: the face of a key on the layered canvas (its
// background, three text layers and symbol), reading it from the key's Tasti row, drawing
// it again, keeping the key's face files safe while the editor runs, and storing it.
#pragma once

#include "stdafx.h"
#include "KeyFaceFiles.h"
#include "LayeredBitmapCtrl.h"

#include <vector>

class CKeyFaceDialog : public CDialog {
public:
    CKeyFaceDialog(UINT templateId, CWnd* pParent);
    ~CKeyFaceDialog() override;

    // ---- the face being edited (public: the tests look at it)
    CLayeredBitmapCtrl m_canvas;
    int m_nKey = 0;                  // the key number read
    std::vector<int> m_keys;         // the key numbers written
    CString m_strKeyTitle;
    CString m_strProjectName;
    int m_nCanvasWidth = 0;
    int m_nCanvasHeight = 0;
    CString m_strWorkFolder;
    CString m_strWorkingBackground;  // empty until the key has a background
    CString m_strBackupFolder;
    bool m_bKeyExisted = false;
    KeyFaceSlot m_slots[3];
    int m_nTextCount = 0;
    CString m_strPresentLayers;      // digits of the present text layers, in the order added
    bool m_bSymbol = false;
    CPoint m_ptSymbol{0, 0};
    bool m_bPictureBackground = false;
    COLORREF m_crBackground = 0;
    // The font and colour of the text being edited, and whether a font was chosen since.
    LOGFONT m_lfEdit{};
    CFont m_fontEdit;
    COLORREF m_crText = 0;
    bool m_bFontChanged = false;

protected:
    // Draws text layer k (1-3) from its stored state or from the text field, writes its
    // Testo file(s) and puts it on the canvas.
    virtual void RenderTextLayer(int k, bool picture, bool fromField) = 0;

    // No text, no symbol, the default font in black.
    void ResetFace();
    // The face read from the key's Tasti row: background, present text layers, symbol.
    // Returns the background value.
    CString ReadFace(CppSQLite3DB& db);
    // Sizes the canvas to `scale` times the edited key and takes the work and backup folders
    // for key m_nKey. A key without a face has its files backed up at once (the files it gets
    // while the editor runs go again on Cancel) and gives false: there is nothing to read.
    // For a key with a face the backup folder is made (a failure is told) and true returned.
    bool OpenKey(int scale);
    // Copies the face files of the keys (and of m_nKey) into the backup folder.
    void BackUpFaceFiles();
    // Backs the face files up, then gives each key written its background under the working
    // name (SfondoTemp), which becomes the working background.
    void TakeWorkingBackgrounds();
    // The background file, the present texts drawn again, the symbol.
    void RebuildFace();
    void RenderStoredTexts();
    void AddSymbolLayer(bool atStoredPosition);
    // Positions of the present text layers and of the symbol as they are on the canvas.
    void ReadBackPositions();
    // Writes a plain-colour background for every key written; it becomes the working one.
    void WriteColourBackground(COLORREF colour);
    // OK: the working backgrounds become the keys' backgrounds, the Tasti rows are written
    // (text layer 1 with `firstText`), then the composed faces. A database error is shown and
    // leaves the dialog open with the backgrounds under their working names (FALSE).
    BOOL StoreFace(const CString& firstText);
    // Cancel: every face file as it was when the editor opened.
    void OnCancel() override;
    // OK, and Enter where it saves, act only while the OK button is enabled.
    bool OkEnabled();
    CString TestoFile(int k, int key) const;
    void Enable(int id, bool enable);

    CKeyFaceBackup m_backup;
};
