// Union mode in the main window: a session works on copies of the structure database (and
// of the touch keyboard's keyboard database) and of the keyboard picture, allows one merge
// or one split, and ends by swapping the copies in (OK) or dropping them (Cancel).
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "CornerMarks.h"
#include "JoinThread.h"
#include "ProjectSupport.h"
#include "UnionRules.h"

namespace {

// The project controls a session disables and gives back.
const int kSessionControls[18] = {1019, 1028, 1030, 1031, 1063, 1048, 1051, 1033, 1083,
                                  1011, 1032, 1060, 1068, 1066, 1067, 1044, 1045, 1101};

// The size of one touch panel's Numero range, used by PanelRows and as the bound on the cells
// MergeKeys searches.
const int kTouchKeysPerPanel = 45;
// Parked key numbers lie above every real key number (five panels of 45 keys).
const int kParkBase = 225;

// The Tasti rows of the current panel: " where ..." for a touch keyboard (panel keys from
// `offset` + 1), empty for the others (one panel).
CString PanelRows(bool touch, int offset)
{
    // Offset 45 gives " where Numero>=46 and Numero<=90"; the text starts with a space so it can
    // follow "from Tasti" directly.
    return touch ? " where Numero>=" + Decimal(offset + 1) + " and Numero<=" + Decimal(offset + kTouchKeysPerPanel)
                 : CString();
}

// Calls `write` with the layer and, on layers 0 and 2, with its twin (2 and 0), which
// shows the same keys.
template <typename Write> void ForLayerAndTwin(int layer, Write write)
{
    write(layer);
    // Layer 0 writes 0 then 2, layer 2 writes 2 then 0; any other layer is written alone.
    if (layer == 0 || layer == 2)
        write(2 - layer);
}

} // namespace

int CPlankorDlg::PanelOffset() const
{
    // The value PanelAdjustedKey gives for key 0; it is added to panel-relative key numbers
    // throughout to get Tasti.Numero.
    return PanelAdjustedKey(0);
}

CString CPlankorDlg::PanelPicturePath(BOOL unionPicture)
{
    CString path;
    GetWorkFolder(path, TRUE);
    path += unionPicture ? "\\TastieraModificata" : "\\Tastiera";
    // Only touch keyboards on layers 4 to 7 get their own picture; layer 5, for example, uses
    // Tastiera3.bmp or TastieraModificata3.bmp.
    if (m_catalogue.IsTouchKeyboard() && m_nCurrentLayer >= 4 && m_nCurrentLayer <= 7)
        path += Decimal(m_nCurrentLayer - 2);
    return path + ".bmp";
}

void CPlankorDlg::SaveControlStates()
{
    for (int i = 0; i < 18; ++i) {
        CWnd* control = GetDlgItem(kSessionControls[i]);
        // A missing control is recorded as disabled, so EnableProjectControls skips it.
        m_bSavedControls[i] = control && control->IsWindowEnabled() ? 1 : 0;
    }
}

void CPlankorDlg::EnableProjectControls(BOOL enable)
{
    // Only controls that SaveControlStates found enabled are touched, so a control that was off
    // before the session stays off when the controls are enabled again.
    for (int i = 0; i < 18; ++i)
        if (m_bSavedControls[i])
            if (CWnd* control = GetDlgItem(kSessionControls[i]))
                control->EnableWindow(enable);
}

void CPlankorDlg::ClearKeyBitmaps()
{
    // m_nKeyCount may exceed the array, so the loop stops at MAX_KEY_RECTS; empty slots are
    // skipped.
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int i = 0; i < live; ++i)
        if (m_pKeyRects[i])
            m_pKeyRects[i]->ClearBitmap(TRUE);
}

void CPlankorDlg::OnUnionMode()
{
    CPlankorApp* app = PlankorApp();
    GetDlgItem(IDC_PRINT)->EnableWindow(TRUE);
    // The selected key and the display state are saved so the end or the abort of the session can
    // restore them.
    m_nSavedSelectedKey = m_nSelectedKey;
    m_bUnionSplit = 0;
    m_nSavedDisplayState = m_nDisplayState;
    // The states must be saved before the controls are disabled; in the other order every control
    // would be recorded as off.
    SaveControlStates();
    EnableProjectControls(FALSE);
    m_nSelectedKey = 0;
    ClearKeyBitmaps();
    // An open print window is asked by a thread message to close on its own UI thread.
    if (app->m_bPrintWindowOpen == 1 && app->m_pCurrentUIThread)
        app->m_pCurrentUIThread->PostThreadMessage(WM_CLOSE_PRINT_WINDOW, 0, 0);
    app->m_bUnionModeActive = 1;
    GetDlgItem(IDC_UNION_MODE)->EnableWindow(FALSE);
    // The four selected keys and the merged flag start cleared for the first step.
    m_nUnionFirst = m_bUnionFirstMerged = m_nUnionSecond = m_nUnionThird = m_nUnionFourth = 0;

    CString work;
    GetWorkFolder(work, TRUE);
    const CString staging = work + "\\Modificato\\";
    // An existing staging folder is accepted as well.
    if (!::CreateDirectory(staging, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != 0) {
        AbortUnionStart(IDS_TEMP_FOLDER_FAILED);
        return;
    }

    // Each copy is made under its new name in the staging folder and copied from there
    // into the work folder; no existing file is ever replaced on the way.
    auto copyAs = [&](const CString& source, const CString& name) -> CString {
        const CString staged = staging + name;
        ::DeleteFile(staged);
        if (!::CopyFile(source, staged, TRUE))
            return CString();
        const CString target = work + "\\" + name;
        const bool copied = ::CopyFile(staged, target, TRUE) != FALSE;
        ::DeleteFile(staged);
        return copied ? target : CString();
    };

    const CString stamp = LocalTimeStamp();
    auto copyDatabase = [&](const CString& source, const char* suffix, CString& path, CppSQLite3DB& db) {
        // The stamp is taken once, so the structure and keyboard copies share it and differ only
        // in suffix.
        path = copyAs(source, FreeWorkName(work + "\\", stamp, suffix));
        if (path.IsEmpty())
            return false;
        // The union connection is closed before it opens the new copy, so no connection from an
        // earlier session stays open.
        db.close();
        db.openOutsideFile(path);
        return true;
    };
    // The keyboard database is copied only for a touch keyboard; a failure of either copy aborts
    // the start.
    if (!copyDatabase(m_strStructureCopyPath, "_temp.db", m_strUnionStructurePath, m_unionStructureDb) ||
        (m_catalogue.IsTouchKeyboard() &&
         !copyDatabase(m_strKeyboardCopyPath, "_keyboardtemp.db", m_strUnionKeyboardPath, m_unionKeyboardDb))) {
        AbortUnionStart(IDS_UNION_START_FAILED);
        return;
    }

    const CString unionPicture = PanelPicturePath(TRUE);
    ::DeleteFile(unionPicture);
    const CString unionName = unionPicture.Mid(unionPicture.ReverseFind('\\') + 1);
    const bool pictureCopied = !copyAs(PanelPicturePath(FALSE), unionName).IsEmpty();
    ::RemoveDirectory(staging);
    if (!pictureCopied) {
        AbortUnionStart(IDS_UNION_START_FAILED);
        return;
    }

    m_unionKeys.clear();
    m_unionOffsets.clear();
    app->m_bUnionBusy = 0;

    // The layout at session start, by which a kept session finds the old keys' positions.
    BuildKeyCellMap(FALSE);
    // m_startCells holds, for each cell, the key that owned it at session start, read from the map
    // built with FALSE; the map is then rebuilt with TRUE for the session.
    m_startCells.assign(m_pCellOwners, m_pCellOwners + m_nCellCount);
    BuildKeyCellMap(TRUE);

    m_bUnionWindowOpen = 1;
    // Timer 2 is stopped and its function text cleared while the session runs.
    KillTimer(2);
    m_nTimer2 = 0;
    m_strFunctionText.Empty();
    SetDlgItemText(IDC_FUNCTION_TEXT, "");

    app->m_bUnionSelection = 1;
    // The join thread runs the union window; it is recorded as the current UI thread, and
    // OnUnionEnd clears that record again.
    m_pJoinThread = AfxBeginThread(RUNTIME_CLASS(CJoinThread), THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    app->m_pCurrentUIThread = m_pJoinThread;
}

void CPlankorDlg::AbortUnionStart(UINT textId)
{
    PlankorMessage(this, textId, MB_OK | MB_ICONERROR);
    // The half-made copies go; the project stays as it was, and can be saved.
    DropUnionCopies();
    CString work;
    GetWorkFolder(work, TRUE);
    ::RemoveDirectory(work + "\\Modificato");

    CPlankorApp* app = PlankorApp();
    app->m_bUnionModeActive = 0;
    app->m_bUnionSelection = 0;
    app->m_bUnionBusy = 0;
    GetDlgItem(IDC_UNION_MODE)->EnableWindow(TRUE);
    EnableProjectControls(TRUE);
    m_nSelectedKey = m_nSavedSelectedKey;
    RefreshKeys(TRUE);
}

void CPlankorDlg::DropUnionCopies()
{
    // Both connections are closed before their files are deleted; paths are emptied, so a second
    // call deletes nothing.
    m_unionStructureDb.close();
    m_unionKeyboardDb.close();
    for (CString* path : {&m_strUnionStructurePath, &m_strUnionKeyboardPath}) {
        if (!path->IsEmpty())
            ::DeleteFile(*path);
        path->Empty();
    }
}

BOOL CPlankorDlg::FindKeyByCornerMarks(CDC& dc, int width, int height, int target, RECT& rect)
{
    BOOL found = FALSE;
    const std::vector<unsigned char> marks = ReadCornerMarks(dc, width, height);
    ForEachMarkedKey(marks, width, height, [&](int n, const RECT& r) {
        // Returning true continues the scan; returning false stops at the first key numbered
        // `target`, whose rect is kept.
        if (n != target)
            return true;
        rect = r;
        found = TRUE;
        return false;
    });
    return found;
}

void CPlankorDlg::PasteUnionImage(int target, int shape, int split)
{
    const CString path = PanelPicturePath(TRUE);
    m_unionPicture.DeleteObject();
    // If the picture cannot be loaded, m_unionPicture has already been released and stays empty,
    // and nothing is drawn or saved.
    HBITMAP loaded = (HBITMAP)::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    BITMAP bm = {};
    if (!loaded)
        return;
    m_unionPicture.Attach(loaded);
    m_unionPicture.GetBitmap(&bm);
    CClientDC client(this);
    CDC picture;
    picture.CreateCompatibleDC(&client);
    CBitmap* old = picture.SelectObject(&m_unionPicture);
    RECT r = {};
    CBitmap image;
    bool pasted = false;
    // A key that is not found, or a model without key images, leaves the picture as it is.
    if (FindKeyByCornerMarks(picture, bm.bmWidth, bm.bmHeight, target, r) &&
        m_catalogue.LoadKeyboardBitmap(image, shape, split)) {
        BITMAP ib = {};
        image.GetBitmap(&ib);
        CDC source;
        source.CreateCompatibleDC(&client);
        CBitmap* oldSource = source.SelectObject(&image);
        const bool model2 = PlankorApp()->m_nKeyboardModel == 2;
        // The key image is drawn slightly above and left of the marked rect: 5 and 10 pixels for
        // model 2, 3 and 3 for the others.
        picture.BitBlt(r.left - (model2 ? 5 : 3), r.top - (model2 ? 10 : 3), ib.bmWidth, ib.bmHeight, &source, 0, 0,
                       SRCCOPY);
        source.SelectObject(oldSource);
        pasted = true;
    }
    // The picture is deselected from the memory DC before it is handed to the DIB section and
    // saved over the union picture file.
    picture.SelectObject(old);
    if (pasted) {
        CDIBSectionLite dib;
        if (dib.SetBitmap((HBITMAP)m_unionPicture.GetSafeHandle()))
            dib.Save(path);
    }
}

void CPlankorDlg::RecreateDisplayPicture(int state)
{
    if (!m_catalogue.IsDisplayKeyboard())
        return;
    // The old display window is destroyed and freed before a new one is created, so only one
    // exists at a time.
    if (m_pDisplay) {
        m_pDisplay->DestroyWindow();
        delete m_pDisplay;
        m_pDisplay = nullptr;
    }
    CreateDisplayPicture();
    // The state is set before OnClickDisplay runs with it.
    m_nDisplayState = state;
    OnClickDisplay();
}

void CPlankorDlg::ReloadUnionGrid(BOOL unionPicture)
{
    // LoadKeyboardPicture may change m_bShowKeyboardPicture, so its value is kept and restored.
    const int variant = m_bShowKeyboardPicture;
    DestroyKeyRects();
    m_bModifiedPicture = unionPicture;
    // Both picture flags are set before loading: m_bModifiedPicture from the caller,
    // m_bResourcePicture off.
    m_bResourcePicture = FALSE;
    LoadKeyboardPicture();
    m_bShowKeyboardPicture = variant;
    InvalidatePictureArea();
    // WM_PAINT is sent at once rather than waiting for the invalidated area, so the grid is
    // redrawn before the caller continues.
    SendMessage(WM_PAINT);
}

void CPlankorDlg::ResetUnionKey(int key)
{
    // The key keeps its row but loses its existence and its four values; `key` is panel-relative.
    m_unionStructureDb.execDML("update Tasti set Esistenza = '0', Valore1 = '0', Valore2 = '0', Valore3 = '0', "
                               "Valore4 = '0' where Numero = " +
                               Decimal(key + PanelOffset()) + ";");
}

void CPlankorDlg::EndUnionStep()
{
    // The map is rebuilt from the changed union copy so the next selection sees the new layout.
    BuildKeyCellMap(TRUE);
    PlankorApp()->m_bUnionBusy = 0;
    PostUnionState(2);
    if (m_pDisplay)
        m_pDisplay->Invalidate();
    // The selections are cleared so a following step starts with none.
    m_nUnionFirst = m_bUnionFirstMerged = m_nUnionSecond = m_nUnionThird = m_nUnionFourth = 0;
}

LRESULT CPlankorDlg::OnUnionMerge(WPARAM, LPARAM)
{
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    PlankorApp()->m_bUnionBusy = 1;
    m_nMergeKind = 0;

    const int selected[4] = {m_nUnionFirst, m_nUnionSecond, m_nUnionThird, m_nUnionFourth};
    // Each selected key's first cell now, and the key that held that cell at session start.
    int first[4];
    int owners[4];
    for (int i = 0; i < 4; ++i) {
        const int c = FirstCellOfKey(selected[i]);
        // A key with no cell is placed at `cells`, one past the last cell, and takes owner 0
        // whenever that index lies past m_startCells.
        first[i] = c < 0 ? cells : c;
        owners[i] = first[i] < (int)m_startCells.size() ? m_startCells[first[i]] : 0;
    }
    const MergePlan plan = PlanMerge(selected, first, columns);
    m_nMergeKind = plan.kind;
    const int newKey = plan.newKey;

    CWaitCursor wait;
    PostUnionState(0);
    // The picture changes first: the merged key image is pasted at the new key, and the grid and
    // display are rebuilt from it before the database rows change.
    PasteUnionImage(newKey, m_nMergeKind, 0);
    ReloadUnionGrid(TRUE);
    RecreateDisplayPicture(m_nSavedDisplayState);

    for (int i = 0; i < plan.count; ++i) {
        ResetUnionKey(plan.keys[i]);
        // Each merged key is recorded by its owner at session start, so OnUnionEnd can find its
        // old position.
        m_unionKeys.push_back(owners[i]);
    }
    // The offsets are padded with 0 to the same length, keeping the two lists index-matched.
    m_unionOffsets.resize(m_unionKeys.size(), 0);

    MergeKeys(plan.keys, plan.count, newKey);

    EndUnionStep();
    return 0;
}

void CPlankorDlg::MergeKeys(const int* keys, int count, int newKey)
{
    const int P = PanelOffset();
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int model = PlankorApp()->m_nKeyboardModel;
    int pos[2] = {0, 0};
    CString flags;
    if (count == 4) {
        std::vector<int> sorted(keys, keys + 4);
        std::sort(sorted.begin(), sorted.end());
        // The cell map is rebuilt while all four keys still exist, so the lowest key's first cell
        // gives the matrix position of the merged key.
        BuildKeyCellMap(FALSE);
        const int c = FirstCellOfKey(sorted[0]);
        // A key with no cell falls back to cell 0; matrix positions count cells from 1.
        GetKeyMatrixPos(pos, (c < 0 ? 0 : c) + 1, model);
        for (int i = 1; i < 4; ++i)
            m_unionStructureDb.execDML("delete from Tasti where Numero = " + Decimal(sorted[i] + P) + ";");
        m_unionStructureDb.execDML("update Tasti set Molteplicita = " + CString(MergedMultiplicity(3)) +
                                   " where Numero = " + Decimal(newKey + P) + ";");
        // A four-key merge sets both flags; a two-key merge sets DLflag when m_nMergeKind is 1 and
        // DAflag otherwise.
        flags = "DLflag='1', DAflag='1'";
    } else {
        // Only the first key of a two-key merge is deleted; newKey remains and is looked up in the
        // map rebuilt after the delete.
        m_unionStructureDb.execDML("delete from Tasti where Numero = " + Decimal(keys[0] + P) + ";");
        BuildKeyCellMap(FALSE);
        int c = 0;
        // Only the first 45 cells are searched; if newKey is not among them, cell 0 is used.
        for (int i = 0; i < std::min(kTouchKeysPerPanel, m_nCellCount); ++i)
            if (m_pCellOwners[i] == newKey) {
                c = i;
                break;
            }
        GetKeyMatrixPos(pos, c + 1, model);
        const bool wide = m_nMergeKind == 1;
        m_unionStructureDb.execDML("update Tasti set Molteplicita = " + CString(MergedMultiplicity(m_nMergeKind)) +
                                   " where Numero = " + Decimal(newKey + P) + ";");
        flags = wide ? "DLflag='1', DAflag='0'" : "DLflag='0', DAflag='1'";
    }
    if (touch)
        ForLayerAndTwin(m_nCurrentLayer, [&](int layer) {
            m_unionKeyboardDb.execDML("update Keyboard set " + flags + " where Layer='" + Decimal(layer) +
                                      "' and Row='" + Decimal(pos[0]) + "' and Col='" + Decimal(pos[1]) + "';");
        });

    // The keys of the panel are numbered 1 to their count again, without gaps; each new
    // number is free when its row takes it.
    std::vector<int> numbers;
    {
        CppSQLite3Query q =
            m_unionStructureDb.execQuery("select Numero from Tasti" + PanelRows(touch, P) + " order by Numero;");
        for (; !q.eof(); q.nextRow())
            numbers.push_back(q.getIntField(0));
    }
    // Numbers come in ascending order and each is at least its target, so each target has already
    // been freed; with offset 0 and keys 1, 2, 4 and 5, key 4 becomes 3, then 5 becomes 4.
    for (size_t j = 0; j < numbers.size(); ++j)
        if (numbers[j] != P + (int)j + 1)
            m_unionStructureDb.execDML("update Tasti set Numero = " + Decimal(P + (int)j + 1) +
                                       " where Numero = " + Decimal(numbers[j]) + ";");
}

LRESULT CPlankorDlg::OnUnionSplit(WPARAM, LPARAM)
{
    PlankorApp()->m_bUnionBusy = 1;
    const int K = m_nUnionFirst;
    // The multiplicity is passed to PasteUnionImage as the shape, with the split argument set to
    // 1.
    const int multiplicity = atoi(FirstField(m_unionStructureDb, "select Molteplicita from Tasti where Numero = " +
                                                                      Decimal(K + PanelOffset()) + ";"));
    CWaitCursor wait;
    PostUnionState(3);
    PasteUnionImage(K, multiplicity, 1);
    // ReloadUnionGrid may change m_nSelectedKey, so the selection is kept across it.
    const int selected = m_nSelectedKey;
    ReloadUnionGrid(TRUE);
    RecreateDisplayPicture(m_nSavedDisplayState);
    m_nSelectedKey = selected;
    // Marks the session as split, which makes OnUnionEnd skip clearing merged positions.
    m_bUnionSplit = 1;
    SplitKey();
    EndUnionStep();
    return 0;
}

void CPlankorDlg::SplitKey()
{
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    const int P = PanelOffset();
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int model = PlankorApp()->m_nKeyboardModel;
    const int K = m_nUnionFirst;
    CppSQLite3DB& db = m_unionStructureDb;

    // N counts the panel's rows, and keys K+1 to N are parked above kParkBase; with K 3, N 10 and
    // offset 0, key 4 moves to 239 and key 10 to 245.
    const int N = atoi(FirstField(db, "select count(*) from Tasti" + PanelRows(touch, P) + ";"));
    for (int v = K + 1; v <= N; ++v)
        db.execDML("update Tasti set Numero = " + Decimal(v + N + kParkBase) + " where Numero = " + Decimal(v + P) +
                   ";");

    BuildKeyCellMap(FALSE);
    // The map is built after parking, so only K and the keys before it remain in it; a missing
    // cell falls back to 0.
    int C = FirstCellOfKey(K);
    if (C < 0)
        C = 0;
    int pos[2] = {0, 0};
    GetKeyMatrixPos(pos, C + 1, model);

    // Only touch keyboards have a keyboard copy to reset; the default row is inserted or replaced
    // at that layer, row and column.
    auto resetPosition = [&](int row, int col) {
        if (!touch)
            return;
        ForLayerAndTwin(m_nCurrentLayer, [&](int layer) {
            m_unionKeyboardDb.execDML("insert or replace into Keyboard values ('" + Decimal(layer) + "', '" +
                                      Decimal(row) + "', '" + Decimal(col) +
                                      "', '0', '0', '','8','','0','0','0','2','1');");
        });
    };
    resetPosition(pos[0], pos[1]);

    // The multiplicity is read as text: "2" adds a key to the right, "3" one below, "4" three
    // keys; any other value adds none.
    const CString M = FirstField(db, "select Molteplicita from Tasti where Numero = " + Decimal(K + P) + ";");
    // The key of the cell before the cell below C: the new lower keys follow it.
    auto ownerBeforeBelow = [&]() {
        // Starts at the cell just before the cell below C and walks back to a cell that begins a
        // key; with 9 columns and C at 2, F starts at 10.
        int F = C + columns - 1;
        while (F > 0 && FirstCellOfKey(CellOwner(F)) != F)
            --F;
        return CellOwner(F);
    };
    auto insertKey = [&](int number) {
        // New rows have existence 0 and multiplicity 1; Numero is the full number, offset
        // included.
        db.execDML("insert into Tasti values ('" + Decimal(number) + "', '0', '1', '0', '0', '0', '0', '0', '0')");
    };
    std::vector<int> created;
    if (M == "2") {
        // The right-hand key takes the number directly after K.
        created = {K + 1 + P};
        insertKey(created[0]);
        resetPosition(pos[0], pos[1] + 1);
    } else if (M == "3") {
        // The lower key is numbered directly after the key found before the cell below C.
        created = {ownerBeforeBelow() + 1 + P};
        insertKey(created[0]);
        resetPosition(pos[0] + 1, pos[1]);
    } else if (M == "4") {
        if (touch) {
            int right[2] = {0, 0};
            GetKeyMatrixPos(right, C + 2, model);
            resetPosition(right[0], right[1]);
            resetPosition(right[0] + 1, right[1] - 1);
            resetPosition(right[0] + 1, right[1]);
        }
        const int owner = ownerBeforeBelow();
        // K+1 goes to the right key, and owner+2 and owner+3 go to the two lower keys; owner+1 is
        // not reserved and stays open to a parked key.
        created = {K + 1 + P, owner + 2 + P, owner + 3 + P};
        for (int number : created)
            insertKey(number);
    }
    // K itself becomes a plain single key with no existence and cleared values.
    db.execDML("update Tasti set Esistenza = 0, Molteplicita = 1, Valore1 = 0, Valore2 = 0, Valore3 = 0, "
               "Valore4 = 0, Valore5 = 0, Derivata= 0 where Numero = " +
               Decimal(K + P) + ";");

    // The parked keys come back in their old order onto the numbers after K that the new
    // keys left free.
    std::vector<int> parked;
    {
        CppSQLite3Query q = db.execQuery("select Numero from Tasti where Numero > " + Decimal(kParkBase) +
                                         " order by Numero;");
        for (; !q.eof(); q.nextRow())
            parked.push_back(q.getIntField(0));
    }
    // u walks up from K+1 and skips the numbers the new keys took; with K 3, offset 0 and the new
    // key 4, the parked keys land on 5, 6 and onward.
    int u = K + 1;
    for (int number : parked) {
        while (std::find(created.begin(), created.end(), u + P) != created.end())
            ++u;
        db.execDML("update Tasti set Numero = " + Decimal(u + P) + " where Numero = " + Decimal(number) + ";");
        ++u;
    }

    // K enters the key list once with offset 0, then once for each offset from SplitOffsets, so
    // OnUnionEnd handles each cell of the old key.
    m_unionKeys.push_back(K);
    m_unionOffsets.push_back(0);
    const std::vector<int> offsets = SplitOffsets(atoi(M), columns);
    for (int o : offsets) {
        m_unionKeys.push_back(K);
        m_unionOffsets.push_back(o);
    }
}

void CPlankorDlg::DeleteKeyFaceFiles(int key)
{
    CString work;
    GetWorkFolder(work, TRUE);
    // Six face bitmaps are removed for the key's full number; missing files are ignored.
    const CString n = Decimal(key + PanelOffset());
    for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_", "Testo2_", "Testo3_", "Simbolo"})
        ::DeleteFile(work + "\\" + prefix + n + ".bmp");
}

void CPlankorDlg::RenameKeyFaceFiles(BOOL ascending)
{
    CString work;
    GetWorkFolder(work, TRUE);
    work += "\\";
    const int P = PanelOffset();
    const CString range = PanelRows(m_catalogue.IsTouchKeyboard() != FALSE, P);
    const int count = atoi(FirstField(m_structureDb, "select count(*) from Tasti" + range + ";"));
    std::vector<int> numbers;
    {
        CppSQLite3Query q = m_structureDb.execQuery("select Numero from Tasti" + range + " order by Numero " +
                                                    (ascending ? "asc;" : "desc;"));
        for (; !q.eof(); q.nextRow())
            numbers.push_back(q.getIntField(0));
    }
    bool told = false;
    for (int n : numbers) {
        CString existence, derived, v1, v2, v3, v5;
        {
            CppSQLite3Query q = m_structureDb.execQuery(
                "select Esistenza, Derivata, Valore1, Valore2, Valore3, Valore5 from Tasti where Numero = " +
                Decimal(n) + ";");
            if (q.eof())
                continue;
            existence = q.getStringField(0);
            derived = q.getStringField(1);
            v1 = q.getStringField(2);
            v2 = q.getStringField(3);
            v3 = q.getStringField(4);
            v5 = q.getStringField(5);
        }
        // Keys that do not exist, or whose faces already carry their own number, are left alone.
        if (existence != "1" || derived == Decimal(n))
            continue;
        // Background and key faces always move; text and symbol faces move only when their value
        // is not "0".
        std::vector<const char*> prefixes = {"Sfondo", "Tasto_"};
        if (v1 != "0")
            prefixes.push_back("Testo1_");
        if (v2 != "0")
            prefixes.push_back("Testo2_");
        if (v3 != "0")
            prefixes.push_back("Testo3_");
        if (v5 != "0")
            prefixes.push_back("Simbolo");
        for (const char* prefix : prefixes) {
            // A rename never replaces a file: a name still taken fails and is told once.
            if (!::MoveFile(work + prefix + derived + ".bmp", work + prefix + Decimal(n) + ".bmp") && !told) {
                told = true;
                PlankorMessage(this, IDS_FACE_RENAME_FAILED, MB_OK | MB_ICONWARNING);
            }
        }
    }
    // Afterwards Derivata equals Numero for the panel's keys 1 to count, so these rows have
    // nothing left to rename in a later call.
    for (int v = 1; v <= count; ++v)
        m_structureDb.execDML("update Tasti set Derivata = " + Decimal(v + P) + " where Numero = " + Decimal(v + P) +
                              ";");
}

LRESULT CPlankorDlg::OnUnionEnd(WPARAM wParam, LPARAM)
{
    CPlankorApp* app = PlankorApp();
    CWaitCursor wait;
    m_bUnionWindowOpen = 0;
    // The record is cleared only if no other UI thread has become current meanwhile.
    if (app->m_pCurrentUIThread == m_pJoinThread)
        app->m_pCurrentUIThread = nullptr;  // the union thread ends with its window
    m_pJoinThread = nullptr;
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int model = app->m_nKeyboardModel;
    const CString keyboardPicture = PanelPicturePath(FALSE);
    const CString unionPicture = PanelPicturePath(TRUE);

    if (wParam == 1) {
        // Row and Col on `layer` of a key list entry: its cell at session start plus its offset.
        auto positionOf = [&](size_t entry, int pos[2], int layer) {
            int cell = 0;
            for (size_t i = 0; i < m_startCells.size(); ++i)
                if (m_startCells[i] == m_unionKeys[entry]) {
                    cell = (int)i;
                    break;
                }
            m_catalogue.GetKeyMatrixPos(cell + m_unionOffsets[entry] + 1, model, layer, pos);
        };
        int minRow = 1000;
        int minCol = 1000;
        // Face bitmaps of every listed key are deleted; without a keyboard copy nothing more is
        // done for the key.
        for (size_t e = 0; e < m_unionKeys.size(); ++e) {
            DeleteKeyFaceFiles(m_unionKeys[e]);
            if (m_strKeyboardCopyPath.IsEmpty())
                continue;
            int pos[2] = {0, 0};
            positionOf(e, pos, m_nCurrentLayer);
            if (!touch) {
                // The position loses its command on every layer: layers 1 and 3 number their
                // rows from 192, layers 0 and 2 from 128.
                for (int layer : {0, 1}) {
                    positionOf(e, pos, layer);
                    m_keyboardDb.execDML("update Keyboard set IdCommand = '0', Parameter = '0' where Row = '" +
                                         Decimal(pos[0]) + "' and Col = '" + Decimal(pos[1]) + "';");
                }
            } else {
                // minRow and minCol are tracked separately; the entry that matches both is the
                // merged key's top-left cell.
                minRow = std::min(minRow, pos[0]);
                minCol = std::min(minCol, pos[1]);
            }
        }
        // Only a merge clears positions in the keyboard copy; a split has already reset its
        // positions in SplitKey.
        if (touch && m_bUnionSplit == 0 && !m_strKeyboardCopyPath.IsEmpty()) {
            auto clear = [&](int layer, int row, int col, bool topLeft) {
                m_unionKeyboardDb.execDML(
                    "update Keyboard set IdCommand = '0', Parameter = '0', Label1='', Label2='', Font_Label1='8', "
                    "Color='0', Key_Type='2', " +
                    CString(topLeft ? "Enable='1'" : "DLflag='0', DAflag='0', Enable='0'") + " where Layer ='" +
                    Decimal(layer) + "' and Row ='" + Decimal(row) + "'and Col = '" + Decimal(col) + "';");
            };
            for (size_t e = 0; e < m_unionKeys.size(); ++e) {
                int pos[2] = {0, 0};
                positionOf(e, pos, m_nCurrentLayer);
                // The top-left position stays enabled; the others are disabled and lose their
                // flags.
                const bool topLeft = pos[0] == minRow && pos[1] == minCol;
                ForLayerAndTwin(m_nCurrentLayer, [&](int layer) { clear(layer, pos[0], pos[1], topLeft); });
            }
        }
        m_bUnionSplit = 0;

        const CString countSql = "select count(*) from Tasti" + PanelRows(touch, PanelOffset()) + ";";
        // Both counts cover the same panel range and are read before the swap replaces
        // m_structureDb.
        const int before = atoi(FirstField(m_structureDb, countSql));
        const int after = atoi(FirstField(m_unionStructureDb, countSql));

        // The copies become the working data; the working copies they replace go.
        auto swapIn = [](CppSQLite3DB& copy, CString& copyPath, CppSQLite3DB& db, CString& path) {
            // The old working file is deleted only after the copy has been opened in its place;
            // the copy path is emptied so DropUnionCopies will not delete the new working file.
            const CString old = path;
            copy.close();
            db.close();
            db.openOutsideFile(copyPath);
            path = copyPath;
            copyPath.Empty();
            ::DeleteFile(old);
        };
        swapIn(m_unionStructureDb, m_strUnionStructurePath, m_structureDb, m_strStructureCopyPath);
        if (touch)
            swapIn(m_unionKeyboardDb, m_strUnionKeyboardPath, m_keyboardDb, m_strKeyboardCopyPath);

        // Fewer keys than before means numbers moved down, so the renames run in ascending order.
        RenameKeyFaceFiles(after < before ? TRUE : FALSE);

        ::DeleteFile(keyboardPicture);
        // The old picture is removed first because MoveFile does not replace an existing file; a
        // failed move is reported, but the session still ends as kept.
        if (!::MoveFile(unionPicture, keyboardPicture))
            PlankorMessage(this, IDS_LAYOUT_SAVE_FAILED, MB_OK | MB_ICONERROR);
        // The grid now comes from the saved picture.
        m_bModifiedPicture = FALSE;
        m_bResourcePicture = FALSE;
        m_bModified = 1;
    } else {
        // Nothing of a dropped session stays: its copies and its picture go.
        DropUnionCopies();
        ::DeleteFile(unionPicture);
        m_bUnionSplit = 0;
    }

    m_unionKeys.clear();
    m_unionOffsets.clear();
    // The session lists are cleared on both outcomes.
    m_startCells.clear();
    GetDlgItem(IDC_UNION_MODE)->EnableWindow(TRUE);
    EnableProjectControls(TRUE);
    m_nSelectedKey = m_nSavedSelectedKey;

    if (wParam != 1) {
        // Only a dropped session reloads the grid, from the unchanged picture.
        ReloadUnionGrid(FALSE);
    }
    if (m_catalogue.IsDisplayKeyboard() && m_nSavedDisplayState >= 0)
        RecreateDisplayPicture(m_nSavedDisplayState - 1 < 0 ? 5 : m_nSavedDisplayState - 1);

    // Key 1 becomes the selected key for the refresh that follows.
    m_nSelectedKey = 1;
    RefreshKeys(TRUE);
    // The selected key's function text is shown only when a keyboard copy exists.
    if (!m_strKeyboardCopyPath.IsEmpty())
        ShowSelectedKeyFunction();
    return 0;
}
