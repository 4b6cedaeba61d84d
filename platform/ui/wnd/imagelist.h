// Image lists (CImageList): equal-sized images kept with their transparency, drawn onto a
// device context or shown beside the items of a list view (LVM_SETIMAGELIST, LVIF_IMAGE).
// A mask colour given when a bitmap is added becomes transparent.
#pragma once

#include "ui/wnd/cwnd.h"


#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
// Adds the images of a bitmap cut into pieces of the list's width; returns the index of the
// first one, -1 on failure.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP bitmap, COLORREF mask);
int ImageList_Add(HIMAGELIST himl, HBITMAP bitmap, HBITMAP mask);
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon);
BOOL ImageList_Remove(HIMAGELIST himl, int i);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);

class CImageList {
public:
    CImageList() = default;
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // The images of bitmap resource `nBitmapID`, each cx wide; crMask transparent.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }
    operator HIMAGELIST() const { return m_hImageList; }
    int GetImageCount() const;
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(HICON hIcon);
    BOOL Remove(int nImage);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

    HIMAGELIST m_hImageList = nullptr;
};
