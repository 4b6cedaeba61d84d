// The Ids of the listed elements, in the order of the element list: their texts one
// after another, each ended by a NUL, and where each begins (or, for a number, the number
// itself). An element list of 200,000 rows keeps its Ids in a few bytes a row, not a string
// object each.
#pragma once

#include "stdafx.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class CElementIds {
public:
    CElementIds() = default;
    CElementIds(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            Append(id, std::strlen(id));
    }
    template <typename Texts>
    explicit CElementIds(const Texts& ids)
    {
        for (const auto& id : ids)
            Append(id, std::strlen(id));
    }

    // No entry filled (every entry reads empty).
    void Reset()
    {
        m_text.clear();
        m_starts.clear();
    }
    // Room for more entries (taken as at most 16 million entries and 256 MiB).
    void Reserve(int entries, size_t bytes)
    {
        m_starts.reserve(m_starts.size() + std::min<size_t>((size_t)std::max(entries, 0), 1u << 24));
        m_text.reserve(m_text.size() + std::min<size_t>(bytes, 1u << 28));
    }
    // Fills the next entry with `length` bytes of `id`.
    // An entry that would take the texts past 2 GiB stays empty.
    void Append(const char* id, size_t length)
    {
        uint32_t number;
        if (Number(id, length, number)) {
            m_starts.push_back(number);
            return;
        }
        m_starts.push_back((uint32_t)m_text.size());
        if (m_text.size() < kNumber && length < kNumber - m_text.size())
            m_text.append(id, length);
        m_text += '\0';
    }
    // Fills the next `count` entries from texts each ended by a NUL, one after another.
    void AppendMany(const char* ids, int count)
    {
        for (int i = 0; i < count; ++i) {
            const size_t length = std::strlen(ids);
            Append(ids, length);
            ids += length + 1;
        }
    }

    int Loaded() const { return (int)m_starts.size(); }
    // Entry i; empty when it was not filled (a stopped load) or is out of range.
    CString operator[](int i) const
    {
        if (i < 0 || i >= Loaded())
            return CString();
        const uint32_t start = m_starts[(size_t)i];
        if (start & kNumber) {
            char digits[16];
            return CString(digits, (int)(std::to_chars(digits, digits + sizeof digits, start & ~kNumber).ptr - digits));
        }
        return CString(m_text.c_str() + start);
    }
    // The first filled entry with exactly this text, -1 for none.
    int Find(const char* id) const
    {
        uint32_t number;
        const bool isNumber = Number(id, std::strlen(id), number);
        for (int i = 0; i < Loaded(); ++i) {
            const uint32_t start = m_starts[(size_t)i];
            if (isNumber ? start == number : !(start & kNumber) && std::strcmp(m_text.c_str() + start, id) == 0)
                return i;
        }
        return -1;
    }

private:
    // An entry whose text is a number as it is written (digits, no leading zero) below
    // 2^31 is kept as that number with this bit set: most tables have integer Ids.
    static constexpr uint32_t kNumber = 0x80000000u;
    static bool Number(const char* id, size_t length, uint32_t& number)
    {
        if (length == 0 || length > 10 || (id[0] == '0' && length > 1))
            return false;
        uint64_t value = 0;
        for (size_t i = 0; i < length; ++i) {
            if (id[i] < '0' || id[i] > '9')
                return false;
            value = value * 10 + (uint64_t)(id[i] - '0');
        }
        if (value >= kNumber)
            return false;
        number = (uint32_t)value | kNumber;
        return true;
    }

    std::string m_text;
    std::vector<uint32_t> m_starts;
};
