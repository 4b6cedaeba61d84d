// The keyboard designer's main window: the keyboard picture with its key rectangles, the
// layer chooser, the Available Functions list, the selected key's function and the
// command buttons.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "IconButton.h"
#include "MaskedBitmap.h"
#include "MiaListCtrl.h"
#include "PreviewRect.h"
#include "ProductTargetFunctions.h"
#include "UnionRules.h"

#define MAX_KEY_RECTS 80

class CPlankorDlg : public CDialog {
public:
    explicit CPlankorDlg(CWnd* pParent = nullptr);
    ~CPlankorDlg() override;

    enum { IDD = IDD_PLANKOR_DIALOG };

    // ---- the keyboard grid
    // Loads the picture the picture flags choose, scans it for key corner markers and
    // creates the key rectangles; sets the key count.
    void LoadKeyboardPicture();
    // Destroys the display picture and the key rectangles and clears the keyboard area.
    void DestroyKeyRects();
    // The rebuild of the grid as every caller does it, the picture taken from the model's
    // resources (resource flag set) or from the project's files.
    void RebuildGrid(BOOL fromResources);
    // Marks the keyboard area (0, 50)-(755, 608) for the next painting.
    void InvalidatePictureArea();
    // Creates the display picture of the keyboards with display in state 0.
    void CreateDisplayPicture();
    void OnClickDisplay();
    LPRECT GetSelectedKeyRect(LPRECT rect);
    void RefreshKeyFrames();

    // ---- key faces
    void RefreshKeys(BOOL force);
    // Edit Graphics and Text (1011) and a double click on a key: the key face editor.
    afx_msg void OnEditKeyFace();
    afx_msg void OnKeyDoubleClicked(UINT nID);
    // The fifth touch panel shows charts and the selected key is not a panel key.
    BOOL IsChartPanelKeyFace();
    void LoadKeyFace(int key);
    void AnimateSelectedKey();
    void BuildKeyCellMap(BOOL fromUnionCopy);
    // The key number of grid key `key` in the databases and face files (touch model:
    // + 45 x (layer - 3) on the layers above 2).
    int PanelAdjustedKey(int key) const;
    // The key's first cell of the key cell map, -1 when it has none.
    int FirstCellOfKey(int key) const;

    // The key rectangle a dragged function was dropped on: the display picture first, then
    // the lowest hovered key (0 for the display, -1 for none). The hovered flags are
    // cleared.
    int TakeDropTarget();
    // The drop target of the last function dropped (the function assignment acts on it).
    int m_nDroppedKey = -1;

    // ---- union-mode selection
    void OnUnionKeyClick();
    void ClearUnionSelection();
    void ClearSecondUnionKey();
    void ClearQuadMarks();
    void MarkFourthUnionKey();

    // ---- union mode session: one merge or split on copies of the project, kept or
    // discarded at the end
    afx_msg void OnUnionMode();
    afx_msg LRESULT OnUnionMerge(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUnionSplit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUnionEnd(WPARAM wParam, LPARAM lParam);
    void SaveControlStates();
    void EnableProjectControls(BOOL enable);
    void ClearKeyBitmaps();
    // Clears the face of key `key` (of the current panel) in the union copy.
    void ResetUnionKey(int key);
    // The Tasti and Keyboard changes of a merge of `count` keys into `newKey`.
    void MergeKeys(const int* keys, int count, int newKey);
    // The Tasti and Keyboard changes of a split of the first selected key.
    void SplitKey();
    // After a merge or split: the cell map from the copy, the union window told, the
    // selection cleared.
    void EndUnionStep();
    // Closes the union copies of the databases and deletes their files.
    void DropUnionCopies();
    void DeleteKeyFaceFiles(int key);
    void RenameKeyFaceFiles(BOOL ascending);
    // The rectangle (left and top corner marks, right and bottom marks) of key `target`
    // (from 1, reading order) on a picture by its pure-red corner marks; FALSE when the
    // picture has fewer keys.
    static BOOL FindKeyByCornerMarks(CDC& dc, int width, int height, int target, RECT& rect);
    // "Tastiera[n].bmp" or the union picture "TastieraModificata[n].bmp" of the current
    // panel, with the work folder.
    CString PanelPicturePath(BOOL unionPicture);
    int PanelOffset() const;
    // Pastes the merged (split 0) or split (split 1) key image over key `target` of the
    // union picture and saves the picture.
    void PasteUnionImage(int target, int shape, int split);
    // Recreates the key rectangles from the picture the flags choose, the display
    // picture with its saved state.
    void ReloadUnionGrid(BOOL unionPicture);
    void RecreateDisplayPicture(int state);
    // Returns the window to normal after a start that failed with message `textId`.
    void AbortUnionStart(UINT textId);
    int m_bSavedControls[18] = {};
    int m_nSavedSelectedKey = 1;
    int m_nSavedDisplayState = -1;
    int m_bUnionSplit = 0;
    int m_nMergeKind = 0;
    CBitmap m_unionPicture;
    std::vector<int> m_unionKeys;     // keys whose functions and faces a kept session drops
    std::vector<int> m_unionOffsets;  // their cell offsets
    std::vector<int> m_startCells;    // key number of every cell at session start
    CString m_strUnionStructurePath;
    CString m_strUnionKeyboardPath;
    CWinThread* m_pJoinThread = nullptr;

    // ---- key face values (readers of the Tasti values for the keyboard layout)
    void ParseLabel1Value(CString value, CString& text, CString& fontCode);
    void ParseLabel2Value(CString value, CString& text);
    void ColorCodeFromValue(CString value, CString& code);

    // ---- key labels and the touch keyboard's key layout
    // Draws the command's label (and a second line: the multi-tap characters or the
    // counterpart layer's label) on the selected key's face, writes the face bitmaps and
    // records the face in Tasti.
    void RenderFunctionLabel(CString label, CString parameter, int withParameter, CString commandId,
                             CString layer);
    // The label with its last blank before the text grows wider than three key widths
    // turned into a line feed (the label font selected in `dc`).
    CString BreakLabelLine(CString label, CDC* dc);
    // The short text of the command the selected key carries on the other of layers 0 and 2.
    CString GetCounterpartLabel(CString layer);
    // Copies the key's face from Tasti into its Keyboard rows (touch keyboard).
    void WriteKeyLayout(CString commandId, int key, CString layer, CString row, CString col, CString keyType,
                        int multiplicity);
    // The character whose code is `code`, as text.
    static CString CharacterOfCode(int code);
    // The multi-tap group text of character code `code` ("0"-"9", ":"), empty for others.
    CString MultiTapGroup(int code);
    // The short label of a command, empty when it has none.
    CString ShortLabelOf(const CString& commandId);

    // ---- putting functions on keys, their parameters, and taking them off
    // The function list's selected command: its id, and its parameter range and label from
    // the layer's command table; its description, in the printer's character set, goes to
    // the application. false when no command is selected or the table has no row for it.
    bool ReadSelectedCommand(int layer, CString& id, CString& minPar, CString& maxPar, CString& label);
    // The assignment of the selected function to grid key `target` (drop or double click).
    void AssignFunction(int target, bool dropped);
    afx_msg LRESULT OnDropFunctionOnKey(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDblclkFunctionList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAssociateFunction();
    afx_msg void OnModifyParameter();
    afx_msg void OnDeleteKeyFunction();
    afx_msg void OnDeleteLayerFunctions();
    afx_msg void OnStatisticsEnable();
    afx_msg LRESULT OnKeySetting(WPARAM wParam, LPARAM lParam);
    // One of the panel-selection keys of the touch keyboard (the last five of a panel).
    bool IsPanelKey(int key) const;
    // The touch keyboard's refusals of an assignment to `key`: TRUE after telling why.
    BOOL RefuseTouchAssignment(int key);
    // Writes (layer, row, col) of Keyboard with the command and parameter; the touch
    // keyboard's row gets the default face columns.
    void WriteKeyRow(int layer, int row, int col, const CString& id, const CString& parameter);
    // The command Id and parameter of (layer, row, col); empty texts when there is no row.
    void ReadKeyRow(int layer, int row, int col, CString& id, CString& parameter);
    // Resets (layer, row, col) and, for the commands that come in pairs, the other layer's row.
    void ResetKeyFunction(int layer, int row, int col);

    // ---- command database and function list
    // SQLite result of opening the file and reading its schema (0: both worked).
    static int TestSQLiteFile(CString path, CString name);
    // 1 when the file is a usable command database, else 0 after telling why. The file is
    // checked on a connection of its own: the window's command database is not touched.
    int CheckCommandTables(CString path, CString name);
    void FillFunctionList();
    void ShowSelectedKeyFunction();
    // "NormalRun" or "Programming": the command table of `layer`.
    CString CommandTableOfLayer(int layer);
    // Row and Col codes of grid cell `cell` (from 1) on the current layer.
    int* GetKeyMatrixPos(int pos[2], int cell, int model);
    // Row and Col of the selected key in the keyboard database.
    void SelectedKeyPosition(CString& row, CString& col);
    int ImportCommandDatabase(CString sourcePath, CString fileName, int copy);
    void OnOpenCommandListOnDisk();
    void OnOpenCommandListOnPrinter();
    // Sends the keyboard (and on request the project) to a printer.
    void OnSaveKeyboardOnPrinter();
    void OnOpenDefaultProject();
    afx_msg void OnSelChangeLayer();
    afx_msg void OnDrawFunctionListItem(NMHDR* pNMHDR, LRESULT* pResult);
    // The controls a loaded command list enables, the list filled.
    void CompleteCommandImport();

    // ---- project file
    int SaveProject(int mode);
    // Puts the packed archive `packed` over the project file `path` (written whole beside it,
    // then renamed over it: a failure leaves the file as it was) and removes `packed`. FALSE
    // on failure, m_bSaveFoundNoRoom saying whether a disk was full.
    bool PutArchive(const CString& packed, const CString& path);
    // TRUE when the project was opened; a refused project leaves the open one as it was.
    BOOL OpenProject(CString path, int checkStructure);
    int CreateKeyboardDatabase();
    // The layer list of the current model, first entry selected.
    void FillLayerCombo();
    // The keyboard options of a fresh project.
    void ResetKeyboardOptions();
    // The options password in the registry: 1 when the program's key could be opened (and,
    // for Load, the stored value read into the application object), else 0 after a message.
    static int LoadPassword();
    static int StorePassword(const CString& password);
    // Project name shown in 1020 for a project file name.
    static CString ShownProjectName(const CString& fileName);
    CString m_strSaveAsArchive;     // archive packed by the last Save As
    bool m_bSaveFoundNoRoom = false;  // the last SaveProject failed for want of room on a disk
    int m_bProjectFileExists = 0;   // the next save asks before overwriting
    int m_nProjectModel = 100;  // model of the open project (100: none)

    // ---- main window commands
    afx_msg void OnOpenProject();
    afx_msg void OnDeleteKey();
    afx_msg void OnOptions();
    // Starts the print window in its thread with the key sizes and the project's files.
    afx_msg void OnPrint();
    afx_msg void OnHelp();
    void ShowAboutBox();
    // Enables Print and asks a running print window to close.
    void CloseOpenPrintWindow();

    // ---- project commands
    // The save-changes question before the open project is replaced: TRUE to go on.
    BOOL AskSaveChanges();
    void OnCreateNewProject();
    // Create New Project once its file and the keyboard model are chosen: the model's
    // picture and structure template in the emptied work folder, no command list.
    void StartNewProject(const CString& path, const CString& name);
    void OnSaveProject();
    void OnSaveProjectAs();
    afx_msg void OnDropFiles(HDROP hDropInfo);

    // ---- state (public: the project, assignment and union-mode operations share it)
    CProductTargetFunctions m_catalogue;
    int m_nKeyCount = 0;
    RECT m_rcNextKey = {0, 0, 0, 0};
    CPreviewRect* m_pKeyRects[MAX_KEY_RECTS] = {};
    int m_nDisplayState = -1;
    CPreviewRect* m_pDisplay = nullptr;
    int m_nSelectedKey = 1;
    int m_nKeyShownLast = 1;
    BOOL m_bResourcePicture = TRUE;
    BOOL m_bModifiedPicture = FALSE;
    CMaskedBitmap m_keyboardPicture;
    CBitmap m_panelPictures[15];
    int m_bShowKeyboardPicture = 0;
    int m_bErasePictureArea = 0;

    int m_nCurrentLayer = 0;
    int m_bStatisticsOnFifthPanel = 1;
    int m_bModified = 0;
    int m_bDefaultProjectOpen = 0;
    int m_bUnionWindowOpen = 0;
    int m_nKeyRow = 0;
    int m_nKeyColumn = 0;

    CString m_strArchivePath;
    CString m_strProjectPath;
    CString m_strProjectFileName;
    CString m_strStructureCopyPath;
    CString m_strKeyboardCopyPath;
    CString m_strCommandCopyPath;
    CString m_strProjectName;  // shown in 1020
    CString m_strFunctionText; // shown in 1005

    CppSQLite3DB m_structureDb;
    CppSQLite3DB m_commandDb;
    CppSQLite3DB m_keyboardDb;
    CppSQLite3DB m_unionKeyboardDb;
    CppSQLite3DB m_unionStructureDb;

    // Key face animation (timer 2) and the key cell map.
    UINT_PTR m_nTimer2 = 0;
    int m_nAnimX = 0;
    int m_nAnimY = 0;
    int m_bAnimHorizontal = 1;
    int m_bAnimForward = 1;
    CBitmap m_faceHolder;
    int* m_pCellOwners = nullptr;
    int* m_pCellSingle = nullptr;
    int m_nCellCount = 0;

    // Union keys.
    int m_nUnionFirst = 0;
    int m_bUnionFirstMerged = 0;
    int m_nUnionSecond = 0;
    int m_nUnionThird = 0;
    int m_nUnionFourth = 0;

    // Multi-tap groups ("0"-"9" and ":") and the command-label table.
    CStringArray m_multiTap[11];
    CStringArray m_labelIds;
    CStringArray m_shortLabels;

    LOGFONT m_lfFunction;
    CFont m_fontFunction;
    LOGFONT m_lfLabel1;
    CFont m_fontLabel1;
    LOGFONT m_lfLabel2;
    CFont m_fontLabel2;

    HICON m_hIcon = nullptr;
    HCURSOR m_hDragCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;

    CxShadeButton m_btnOpenDefault;
    CxShadeButton m_btnNewProject;
    CxShadeButton m_btnOpenProject;
    CxShadeButton m_btnSaveProject;
    CxShadeButton m_btnSaveProjectAs;
    CxShadeButton m_btnSaveKeyboard;
    CIconButton m_btnOptions;
    CIconButton m_btnPrint;
    CIconButton m_btnHelp;
    CIconButton m_btnEditKey;
    CIconButton m_btnDeleteKey;
    CButtonST m_btnUnionMode;
    CComboBox m_comboLayer;
    CMiaListCtrl m_listFunctions;
    CButton m_checkStatistics;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The close steps of the Close button and the close box: TRUE when the window may close.
    BOOL QueryClose();
    // Posts WM_UNION_STATE to the union-mode thread.
    void PostUnionState(WPARAM state);
    // A new bitmap compatible with the window, w x h, filled with `colour`.
    CBitmap* MakeFilledBitmap(int w, int h, COLORREF colour);
    // A (width - 1) x (height - 1) or full-size mark bitmap for a key's rectangle.
    CBitmap* MakeUnionMark(int key, COLORREF colour, BOOL cross, BOOL fullSize);
    void GiveMark(int key, CBitmap* mark);
    void ClearKeyRect(int key);
    int CellOwner(int cell) const;
    UnionGrid CurrentUnionGrid(int cells, int columns) const;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnPrintClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKeyClicked(UINT nID);
    DECLARE_MESSAGE_MAP()

    friend class CPlankorDlgTest;
};
