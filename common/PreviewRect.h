// The bitmap rectangle of the editor and the viewer: a CBitmapRect as it stands.
#pragma once

#include "BitmapRect.h"

class CPreviewRect : public CBitmapRect {
};
