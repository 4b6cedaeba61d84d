// A database's "-wal" file as SQLite writes one: a header, then frames of one page each,
// with the salts and running checksums that SQLite's recovery checks. Tests and fuzz
// targets write crafted ones that SQLite and the layer read as far as real ones.
#pragma once

#include "sqlite/WalChecksum.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace walfile {

inline std::uint32_t Get32(const unsigned char* p)
{
    return (std::uint32_t)p[0] << 24 | (std::uint32_t)p[1] << 16 | (std::uint32_t)p[2] << 8 | p[3];
}

inline void Put32(unsigned char* p, std::uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

} // namespace walfile

// Sets the header's checksum and, frame after frame, each whole frame's running checksums,
// in the byte order the magic number selects. The frames are those of the header's page
// size; a size SQLite does not write leaves them alone. Salts are left as they are.
inline void FixWalChecksums(std::string& wal)
{
    using walfile::Get32;
    using walfile::Put32;
    if (wal.size() < 32)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(wal.data());
    WalChecksum sum;
    sum.bigEndian = Get32(bytes) & 1;
    sum.add(bytes, 24);
    Put32(bytes + 24, sum.s1);
    Put32(bytes + 28, sum.s2);
    const std::uint32_t pageSize = Get32(bytes + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return;
    for (size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        unsigned char* frame = bytes + at;
        sum.add(frame, 8);
        sum.add(frame + 24, pageSize);
        Put32(frame + 16, sum.s1);
        Put32(frame + 20, sum.s2);
    }
}

// One frame: the page it holds, the database's size in pages when it ends a transaction
// (0 otherwise), and the page's bytes (padded or cut to the page size).
struct WalFrame {
    std::uint32_t page;
    std::uint32_t commit;
    std::string image;
};

// A -wal of pages of `pageSize` bytes holding `frames`, its checksums right.
inline std::string MakeWal(std::uint32_t pageSize, const std::vector<WalFrame>& frames)
{
    std::string wal(32, '\0');
    auto* header = reinterpret_cast<unsigned char*>(wal.data());
    walfile::Put32(header, 0x377f0683);   // checksums of big-endian words
    walfile::Put32(header + 4, 3007000);
    walfile::Put32(header + 8, pageSize);
    walfile::Put32(header + 16, 0x1a2b3c4d);
    walfile::Put32(header + 20, 0x5e6f7081);
    for (const WalFrame& f : frames) {
        std::string frame(24, '\0');
        walfile::Put32(reinterpret_cast<unsigned char*>(frame.data()), f.page);
        walfile::Put32(reinterpret_cast<unsigned char*>(frame.data()) + 4, f.commit);
        frame.replace(8, 8, wal, 16, 8);   // the header's salts
        std::string image = f.image;
        image.resize(pageSize, '\0');
        wal += frame + image;
    }
    FixWalChecksums(wal);
    return wal;
}
