// The running checksum of SQLite's "-wal" file: over its header, then over each frame's
// first eight bytes and page, carried from one to the next. The words are read big-endian
// or in the machine's order, as the header's magic number says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct WalChecksum {
    bool bigEndian = true;
    std::uint32_t s1 = 0, s2 = 0;

    static std::uint32_t word(const unsigned char* p)
    {
        return (std::uint32_t)p[0] << 24 | (std::uint32_t)p[1] << 16 | (std::uint32_t)p[2] << 8 | p[3];
    }

    void add(const unsigned char* data, size_t bytes)
    {
        for (size_t i = 0; i + 8 <= bytes; i += 8) {
            std::uint32_t a, b;
            if (bigEndian) {
                a = word(data + i);
                b = word(data + i + 4);
            } else {
                std::memcpy(&a, data + i, 4);
                std::memcpy(&b, data + i + 4, 4);
            }
            s1 += a + s2;
            s2 += b + s1;
        }
    }
};
