// Escapes: what a backslash and the bytes after it stand for, read once for
// the pattern reader and the class reader, which differ only where brackets
// give a letter or a digit another meaning ("\b", group numbers, the
// assertions and "\C", "\X").
#include "regexp/compile.h"

namespace zun {
namespace {

// The control byte of "\cX".
u8 controlByte(u8 x) {
    if (x >= 0x20 && x <= 0x3F) return u8(x + 0x40);
    if (x >= 0x60 && x <= 0x7A) return u8(x - 0x60);
    return u8(x - 0x40);
}

// Up to maxDigits hex digits at *p (advanced past them); the value, 0 with none.
u32 readHex(const u8** p, int maxDigits, int* digits) {
    u32 v = 0;
    int n = 0;
    while (n < maxDigits && regexpHexValue((*p)[0]) >= 0) {
        v = v * 16 + u32(regexpHexValue((*p)[0]));
        ++*p;
        ++n;
    }
    *digits = n;
    return v;
}

// Up to maxDigits octal digits at *p (advanced past them); their value.
int32_t readOctal(const u8** p, int maxDigits) {
    int32_t v = 0;
    for (int n = 0; n < maxDigits && regexpIsOctal(**p); ++n, ++*p) v = v * 8 + (**p - '0');
    return v;
}

RegExpEscape make(RegExpEscapeKind kind, int32_t value, const u8* next, const u8* rangeEnd) {
    return RegExpEscape{kind, value, next, rangeEnd};
}

// A group number outside brackets, at the first digit d (1 to 9).
ZunStatus groupNumber(RegExpCompiler* c, const u8* d, RegExpEscape* out) {
    if (!regexpIsDigit(d[1])) {
        if (d[0] - '0' >= c->captureCount) return regexpFail(c, zunStsRegExpBackRefErr, regexpOffset(c, d));
        *out = make(RegExpEscapeKind::BackRef, d[0] - '0', d + 1, d);
        return zunStsOk;
    }
    int n = 0, v = 0;
    while (n < 3 && regexpIsDigit(d[n])) v = v * 10 + (d[n++] - '0');
    if (v < c->captureCount) {
        *out = make(RegExpEscapeKind::BackRef, v, d + n, d);
        return zunStsOk;
    }
    // No such group. Leading octal digits fall back to a byte; an 8 or a 9
    // has none to give, so the number is refused like a single digit.
    if (!regexpIsOctal(d[0])) return regexpFail(c, zunStsRegExpBackRefErr, regexpOffset(c, d));
    const u8* q = d;
    const int32_t byte = readOctal(&q, 3) & 0xFF;
    *out = make(RegExpEscapeKind::Byte, byte, q, q - 1);
    return zunStsOk;
}

}  // namespace

ZunStatus regexpReadEscape(RegExpCompiler* c, const u8* backslash, bool inClass, RegExpEscape* out) {
    const u8* p = backslash + 1;
    const u8 e = *p;
    switch (e) {
        case 0:
            // A pattern cannot end inside an escape.
            return regexpFail(c, zunStsRegExpEscapeErr, regexpOffset(c, backslash));
        case 'a': *out = make(RegExpEscapeKind::Byte, 0x07, p + 1, p); return zunStsOk;
        case 'e': *out = make(RegExpEscapeKind::Byte, 0x1B, p + 1, p); return zunStsOk;
        case 'f': *out = make(RegExpEscapeKind::Byte, 0x0C, p + 1, p); return zunStsOk;
        case 'n': *out = make(RegExpEscapeKind::Byte, 0x0A, p + 1, p); return zunStsOk;
        case 'r': *out = make(RegExpEscapeKind::Byte, 0x0D, p + 1, p); return zunStsOk;
        case 't': *out = make(RegExpEscapeKind::Byte, 0x09, p + 1, p); return zunStsOk;
        case 'v': *out = make(RegExpEscapeKind::Byte, 0x0B, p + 1, p); return zunStsOk;
        case 'c':
            if (p[1] == 0) return regexpFail(c, zunStsRegExpEscapeErr, regexpOffset(c, backslash));
            *out = make(RegExpEscapeKind::Byte, controlByte(p[1]), p + 2, p);
            return zunStsOk;
        case 'x': {
            const u8* q = p + 1;
            int digits;
            if (*q == '{') {
                const u8* first = q + 1;
                q = first;
                const u32 v = readHex(&q, 8, &digits);
                if (*q != '}') return regexpFail(c, zunStsRegExpEscapeErr, regexpOffset(c, first));
                *out = make(RegExpEscapeKind::CodePoint, int32_t(v), q + 1, q);
                return zunStsOk;
            }
            const u32 v = readHex(&q, 2, &digits);
            *out = make(RegExpEscapeKind::Byte, int32_t(v), q, digits ? q - 1 : p);
            return zunStsOk;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            if (inClass) {
                // No groups inside brackets: octal digits are a byte, and an
                // 8 or a 9 is the digit itself.
                if (!regexpIsOctal(e)) break;
                const u8* q = p;
                const int32_t v = readOctal(&q, 3) & 0xFF;
                *out = make(RegExpEscapeKind::Byte, v, q, q - 1);
                return zunStsOk;
            }
            if (e == '0') {
                const u8* q = p + 1;
                const int32_t v = readOctal(&q, 2);
                *out = make(RegExpEscapeKind::Byte, v, q, q - 1);
                return zunStsOk;
            }
            return groupNumber(c, p, out);
        case 'd': case 'D': case 's': case 'S': case 'w': case 'W':
            *out = make(RegExpEscapeKind::Type, e, p + 1, p);
            return zunStsOk;
        case 'b':
            if (inClass) {
                *out = make(RegExpEscapeKind::Byte, 0x08, p + 1, p);  // the backspace
                return zunStsOk;
            }
            *out = make(RegExpEscapeKind::Assertion, e, p + 1, p);
            return zunStsOk;
        case 'B': case 'A': case 'Z': case 'z': case 'G':
            if (inClass) break;
            *out = make(RegExpEscapeKind::Assertion, e, p + 1, p);
            return zunStsOk;
        case 'C':
            if (inClass) break;
            *out = make(RegExpEscapeKind::AnyByte, 0, p + 1, p);
            return zunStsOk;
        case 'X':
            if (inClass) break;
            *out = make(RegExpEscapeKind::ExtChar, 0, p + 1, p);
            return zunStsOk;
        case 'p': case 'P':
            *out = make(RegExpEscapeKind::Property, e == 'P' ? -1 : 0, p, p);
            return zunStsOk;
        case 'Q': *out = make(RegExpEscapeKind::Quote, 0, p + 1, p); return zunStsOk;
        case 'E': *out = make(RegExpEscapeKind::EndQuote, 0, p + 1, p); return zunStsOk;
        default: break;
    }
    // Any other byte stands for itself.
    *out = make(RegExpEscapeKind::Literal, e, p + 1, backslash);
    return zunStsOk;
}

}  // namespace zun
