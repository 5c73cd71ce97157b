// Plain converters written straight from the lenient coding rules, one
// character at a time, for the conversion tests to compare against.
#pragma once

#include <cstdint>
#include <vector>

namespace zuntest {

struct Decoded {
    int32_t value;
    int length;
};

// The decoding rule: n leading one bits announce an n-byte sequence (2 to 6),
// continuation bytes are 10xxxxxx and must lie within `remaining`, and only
// the shortest form is valid. Anything else is the lead byte alone.
inline Decoded referenceDecode(const uint8_t* p, int remaining) {
    const uint8_t b = p[0];
    int n = 0;
    while (n < 8 && (b & (0x80 >> n))) ++n;
    if (n == 0) return {b, 1};
    if (n == 1 || n >= 7 || n > remaining) return {b, 1};
    static const uint32_t kMaxOfLength[7] = {0, 0x7F, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
    uint32_t value = b & (0xFFu >> (n + 1));
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return {b, 1};
        value = value * 64 + (p[i] & 0x3F);
    }
    if (value <= kMaxOfLength[n - 1]) return {b, 1};
    return {int32_t(value), n};
}

inline uint16_t referenceSwap(uint16_t u) { return uint16_t((u & 0xFF) << 8 | u >> 8); }

struct Converted8to16 {
    std::vector<uint16_t> units;
    int consumed;
};

// Converts until the source ends or the next character's units do not fit.
inline Converted8to16 referenceUtf8ToUtf16(const uint8_t* src, int srcLen, int capacity, bool bigEndian) {
    Converted8to16 out{{}, 0};
    int i = 0;
    while (i < srcLen && int(out.units.size()) < capacity) {
        const Decoded d = referenceDecode(src + i, srcLen - i);
        uint16_t u[2];
        int count = 1;
        const uint32_t c = uint32_t(d.value);
        if (c <= 0xFFFF) {
            u[0] = uint16_t(c);
        } else {
            u[0] = uint16_t(0xD800 + (((c - 0x10000) >> 10) & 0x3FF));
            u[1] = uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            count = 2;
        }
        if (int(out.units.size()) + count > capacity) break;
        for (int k = 0; k < count; ++k) out.units.push_back(bigEndian ? referenceSwap(u[k]) : u[k]);
        i += d.length;
    }
    out.consumed = i;
    return out;
}

struct Converted16to8 {
    std::vector<uint8_t> bytes;
    int consumed;
};

inline std::vector<uint8_t> referenceEncodeUtf8(uint32_t c) {
    if (c < 0x80) return {uint8_t(c)};
    if (c < 0x800) return {uint8_t(0xC0 | c >> 6), uint8_t(0x80 | (c & 0x3F))};
    if (c < 0x10000) return {uint8_t(0xE0 | c >> 12), uint8_t(0x80 | ((c >> 6) & 0x3F)), uint8_t(0x80 | (c & 0x3F))};
    return {uint8_t(0xF0 | c >> 18), uint8_t(0x80 | ((c >> 12) & 0x3F)), uint8_t(0x80 | ((c >> 6) & 0x3F)),
            uint8_t(0x80 | (c & 0x3F))};
}

inline Converted16to8 referenceUtf16ToUtf8(const uint16_t* src, int srcLen, int capacity, bool bigEndian) {
    Converted16to8 out{{}, 0};
    int i = 0;
    auto unit = [&](int k) { return bigEndian ? referenceSwap(src[k]) : src[k]; };
    while (i < srcLen) {
        uint32_t c = unit(i);
        int used = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < srcLen) {
            const uint32_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                c = (((c & 0x3FF) << 10) | (v & 0x3FF)) + 0x10000;
                used = 2;
            }
        }
        const std::vector<uint8_t> bytes = referenceEncodeUtf8(c);
        if (int(out.bytes.size() + bytes.size()) > capacity) break;
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        i += used;
    }
    out.consumed = i;
    return out;
}

}  // namespace zuntest
