// What the two key face editors share: a text layer of a face being edited, the face
// files of a key, their backup while an editor runs, and the statements that store a
// face in the Tasti row of the structure database.
#pragma once

#include "stdafx.h"
#include "KeyFaceValue.h"
#include "LayeredBitmapCtrl.h"

#include <vector>

// A text layer of the face being edited: the stored value's parts, whether the layer is
// on the face, and the size of its last drawn bitmap.
struct KeyFaceSlot {
    bool present = false;
    KeyFaceTextLayer layer;
    CSize size{0, 0};
};

// Work folder + prefix + key number + ".bmp" ("\Sfondo", "\SfondoTemp", "\Testo1_" ...).
CString FaceFilePath(const CString& workFolder, const char* prefix, int key);

// The face files of some keys, kept in a backup folder while an editor runs, so that
// Cancel puts every one of them back as it was: a file that existed comes back from its
// copy, a file that did not exist is deleted.
class CKeyFaceBackup {
public:
    // Copies the face files of `keys` that exist into `backupFolder` (ending in "\").
    void Take(const CString& workFolder, const CString& backupFolder, const std::vector<int>& keys);
    // Puts the files back, then empties the backup folder.
    void Restore();
    // Empties the backup folder (the face was saved).
    void Drop();

private:
    struct Entry {
        CString path;    // in the work folder
        CString copy;    // in the backup folder
        bool existed = false;
        bool copied = false;
    };
    std::vector<Entry> m_entries;
    CString m_strBackupFolder;
};

// The value of a text layer ("0" when absent), of the background and of the symbol.
CString TextLayerValue(const KeyFaceSlot& slot);
CString BackgroundValue(bool picture, COLORREF colour);
CString SymbolValue(bool present, CPoint position);
// "update Tasti set Valore<column> = '<value>' where Numero = <key>;" (quotes doubled).
CString FaceValueStatement(int column, const CString& value, int key);
CString FaceExistsStatement(int key);
// Draws a text layer of a key face into `bitmap`, as both editors draw it: in `colour` on
// white, or on black when the text is white. Without fit the text is one line, cut at
// `limit`. With fit it is wrapped at its blanks and its font shrunk one pixel at a time
// (never below the smallest height) while it is wider, then higher, than `limit`; each
// shrinking step wraps it at the height of one line. A fitted text is drawn centred on the
// background colour (colour background) or the text's background (picture background) and
// cut at `limit` when it does not fit even at the smallest height. `lf` is not changed;
// `drawnFont` is the font the text was drawn in. Returns the bitmap's size.
CSize DrawFaceText(CDC& screen, const CString& text, const LOGFONT& lf, COLORREF colour, bool fit, CSize limit,
                   bool picture, COLORREF background, CBitmap& bitmap, LOGFONT& drawnFont);

// The font a new text of a key face starts with: Arial, height -70.
void DefaultFaceFont(LOGFONT& lf);
// The position of a symbol value "x_y".
CPoint SymbolPosition(const CString& value);
// Puts the background file on the canvas as layer 1 (opaque, never hit), in place of the
// layer 1 it had.
void SetBackgroundLayer(CLayeredBitmapCtrl& canvas, const CString& file);
// Puts a text or symbol layer loaded from `file` on the canvas: its sample pixel (1, 1)
// gives the transparent colour, it shows a green frame when pressed, and the layers above
// it are drawn over it while it is dragged.
void AddFaceLayer(CLayeredBitmapCtrl& canvas, int id, CPoint position, bool movable, const CString& file);
// A bitmap of w x h in one colour, compatible with `screen`.
void MakeColourBitmap(CDC& screen, int w, int h, COLORREF colour, CBitmap& bitmap);
// Draws the .bmp file `path` stretched over w x h at (x, y) of `dc`; false (and nothing
// drawn) when the file cannot be read.
bool StretchBitmapFile(CDC& dc, int x, int y, int w, int h, const CString& path);

// The smallest character height, in pixels, a fitted text is shrunk to.
const int kSmallestFitHeight = 6;
