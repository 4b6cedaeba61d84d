// The drawing surface of the key face editors: an ordered list of bitmap layers
// (background, texts, symbol) composed into one image. The person drags movable
// layers with the mouse and resizes the symbol layer (id 5) by its edges; the
// resized symbol is written to the resize file at once.
//
// Layer ids: 1 to 4 are drawn in z-order; 5 is drawn after all others whatever its
// z-order; any other id is kept, moved and hit like the others but never drawn.
#pragma once

#include "stdafx.h"

#include <list>

class CLayerInfo {
public:
    CLayerInfo() = default;
    CLayerInfo(const CLayerInfo& other);
    CLayerInfo& operator=(const CLayerInfo& other);
    virtual ~CLayerInfo();

    // Loads a .bmp file as the layer's bitmap and records its size; FALSE (and no
    // bitmap) when the file cannot be read.
    BOOL LoadBitmapFile(const CString& path);
    // The size recorded on the bitmap, (0, 0) without one.
    CSize GetRecordedSize() const;

    int m_nId = 0;
    int m_nZOrder = 0;
    bool m_bVisible = false;
    bool m_bHasRegion = false;          // only layers with a region can be hit
    bool m_bMovable = false;
    bool m_bMoving = false;             // being dragged
    bool m_bFloatsOverUpper = true;     // false: layers above it are drawn over it while dragged
    CPoint m_ptLastMouse{0, 0};
    bool m_bTransparent = false;
    COLORREF m_crTransparent = CLR_NONE;
    CPoint m_ptSample{-1, -1};          // (-1, -1): none; else the transparent colour's pixel
    CPoint m_ptPosition{0, 0};          // top-left corner in client pixels
    bool m_bFrameOnSelect = false;
    bool m_bFrameShown = false;
    COLORREF m_crFrame = RGB(255, 0, 0);
    CBitmap m_bitmap;                   // with its size recorded (SetBitmapDimension)
    CRgn m_region;                      // non-transparent pixels, in client coordinates
};

class CLayeredBitmapCtrl : public CStatic {
public:
    CLayeredBitmapCtrl() = default;
    ~CLayeredBitmapCtrl() override;

    // Ends a pending mouse action, then appends a copy of `layer` with z-order = count;
    // FALSE when a layer with its id exists. The caller keeps its own object.
    bool AddLayer(CLayerInfo& layer);
    // Removes the first layer with the id (FALSE when none) and renumbers the z-orders.
    bool RemoveLayer(int id);
    bool SetLayerVisible(int id, bool visible);
    bool GetLayerPos(int id, CPoint& pos);
    bool SetLayerPos(int id, CPoint pos);
    bool GetLayerSize(int id, CSize& size);
    CLayerInfo* FindLayer(int id);
    // Builds the hit region of a layer that is not added yet, in bitmap coordinates.
    bool BuildLayerRegion(CLayerInfo& layer);
    // Sorts the layers, rebuilds the composed image and invalidates the control.
    bool Refresh();
    void SetTransparentBackground(bool on, bool redraw);
    bool IsTransparentBackground() const { return m_bTransparentBackground; }
    void SetResizeFilePath(const CString& path) { m_strResizeFile = path; }
    int GetSelectedLayer() const { return m_nSelectedLayer; }
    void SetSelectedLayer(int id) { m_nSelectedLayer = id; }
    // The composed image as last built by Refresh (no frames, no dragged layer).
    CBitmap* GetComposedBitmap() { return &m_composed; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    int GetLayerCount() const { return (int)m_layers.size(); }
    // Ids of the layers in list order.
    std::vector<int> GetLayerIds() const;

    // Copies a bitmap pixel by pixel into a new display-compatible one with its size recorded.
    static bool CopyBitmap(CBitmap& source, CBitmap& destination);
    static bool CropBitmap(CBitmap& source, CBitmap& destination, const CRect& rect);

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    bool ComposeLayers();
    bool DrawLayer(CDC& target, CLayerInfo& layer, int width, int height);
    bool SortLayers();
    bool RenumberLayers();
    static CRect LayerRect(const CLayerInfo& layer);
    // Whether the two layers' rectangles meet; then `overlap` is where.
    static bool GetOverlap(const CLayerInfo& layer, const CLayerInfo& floating, CRect& overlap);
    static CLayerInfo MakeFrameLayer(CPoint position, CSize size, COLORREF colour);
    void ResizeLayerAndSave(int dx, int dy);
    void ReadBackgroundColour();
    static HCURSOR CursorOfMode(int mode);

    CBitmap m_composed;
    int m_nSelectedLayer = 0;
    std::list<CLayerInfo> m_layers;
    bool m_bAdding = false;
    bool m_bJustReleased = false;
    int m_nResizeMode = 0;  // 0 none, 1 left/right, 2 top/bottom, 3 TL/BR corner, 4 BL/TR corner
    CPoint m_ptPress{0, 0};
    bool m_bRightGrabbed = false;
    bool m_bBottomGrabbed = false;
    CString m_strResizeFile;
    bool m_bParentIsDialog = true;
    bool m_bTransparentBackground = false;
    COLORREF m_crBackground = RGB(0, 0, 0);
};
