// Turning a picture into a printer logo: black and white by error diffusion, at most
// as wide as the printer can print, saved as a one-bit-per-pixel ".bmp" file.
#pragma once

#include "stdafx.h"

#include <cstdint>
#include <vector>

// Floyd-Steinberg error diffusion with threshold 128 on top-down pixels 0x00RRGGBB, in
// place: every pixel becomes black (0) or white (0xFFFFFF). The lightness of a pixel is
// (max + min) / 2 of its components.
void DitherToBlackAndWhite(std::vector<DWORD>& pixels, int width, int height);

// The stored size of a width x height logo: as it is when no wider than maxWidth, else
// maxWidth (truncated) wide and height * maxWidth / width (single precision, truncated)
// high.
CSize LogoTargetSize(int width, int height, float maxWidth);

// Scales a black-and-white picture to cx x cy; where several pixels fall on one, a
// black one wins, so thin black lines survive a reduction.
std::vector<DWORD> ShrinkKeepingBlack(const std::vector<DWORD>& pixels, int width, int height, int cx, int cy);

// Reads the bitmap file `source`, converts it and saves it as `target` (one bit per
// pixel). FALSE when the source cannot be read or the target cannot be written.
BOOL ConvertLogoFile(const CString& source, float maxWidth, const CString& target);
