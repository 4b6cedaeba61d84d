// The text form of a key face in the structure database's Tasti rows: text layers
// (Valore1-3), background (Valore4) and symbol (Valore5), and the printer-side codes the
// touch keyboard's Keyboard rows take from them.
#pragma once

#include "stdafx.h"

// A parsed text layer value.
struct KeyFaceTextLayer {
    int x = 0;
    int y = 0;
    LOGFONT font{};
    COLORREF colour = 0;
    int fit = 0;
    CString text;
};

// "1_x_y_<LOGFONT fields>_face_colour_fit_text". The text is everything after the 19th
// separator, so it may hold "_" and line feeds.
CString FormatTextLayerValue(const KeyFaceTextLayer& layer);
// FALSE for "0" (layer absent) and for a value with fewer than twenty fields.
BOOL ParseTextLayerValue(const CString& value, KeyFaceTextLayer& layer);

// Font size code of a text layer's lfHeight: "8", "10", "14" or "16".
CString FontSizeCode(int lfHeight);
// Colour code "0"-"8" of a background value ("0_" + COLORREF in decimal); "0" for any
// other value.
CString ColourCodeOfBackground(const CString& value);
// The background colour of colour code 0-8 (a touch key's colour list entry); any other
// code gives that of code 0.
COLORREF ColourOfCode(int code);
// The colour of a background value ("1" is the picture: colour 0 here).
COLORREF BackgroundColour(const CString& value);
// A value as an SQL string literal: quotes doubled, enclosed in quotes.
CString SqlQuoted(const CString& value);

// A label or first text line with at most one line feed: the last blank before the text,
// measured in the font selected in `dc`, first grows wider than `limit` pixels becomes a
// line feed.
CString BreakAtLastBlank(CString text, CDC* dc, int limit);
