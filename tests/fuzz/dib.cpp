// Bitmap files and packed DIBs, as pictures of a project or a printer database bring them.
#include "ui/gdi/bmpcodec.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace {

void Use(const vafx::Dib& dib)
{
    if (!dib.IsValid())
        __builtin_trap();
    const QImage image = vafx::DibToImage(dib, true);
    if (image.width() != dib.width || image.height() != dib.height)
        __builtin_trap();
    // What was read is written again and reads back as the same picture.
    const std::vector<BYTE> file = vafx::DibWriteFile(dib);
    vafx::Dib again;
    if (!vafx::DibReadFile(file.data(), file.size(), again) ||
        again.width != dib.width || again.height != dib.height || again.bits != dib.bits)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vafx::Dib dib;
    if (vafx::DibReadFile(data, size, dib))
        Use(dib);
    vafx::Dib packed;
    if (vafx::DibReadPacked(data, size, packed))
        Use(packed);
    return 0;
}
