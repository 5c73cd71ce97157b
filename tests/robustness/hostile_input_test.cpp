// Every export against hostile arguments: each required pointer null, each
// length negative or beyond its data, each count below its minimum, a foreign
// block as a state, extreme values. Each call must return a status (never
// crash) and, on an error, leave every output and every state as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "zunch.h"

namespace {

// All memory an export may be handed, in one trivially copyable record so
// that "nothing written" is one comparison.
struct Env {
    uint8_t src[64];
    uint8_t dst[64];
    uint8_t work[64];  // in-place buffer
    uint16_t src16[32];
    uint16_t dst16[32];
    int lenA, lenB, lenC;  // in/out lengths and counts
    int result;
    uint32_t hash;
    ZunRegExpFind records[8];
    // These point into the src of the same record. A copy of the record keeps the old addresses,
    // so a byte comparison still works, and checks on addresses must use the record the call was
    // given.
    const uint8_t* srcArr[3];
    int srcLenArr[3];
    uint8_t piece[3][16];
    uint8_t* dstArr[3];
    int dstLenArr[3];
    char pattern[8];
    char options[4];
    uint8_t format[8];
};

// A recognisable value for lengths and results that a call should leave alone.
constexpr int kSentinel = 0x5EED;

// Gives each call the same starting memory. The fill reaches every byte, padding included, so the
// parts not set below also have known contents, and a stray write of another value shows up in the
// comparison.
void reset(Env& e) {
    std::memset(&e, 0xCD, sizeof e);
    // The matches start at offsets 2 and 7. The array also has a terminating zero, which is not
    // copied, so the byte after the text is 0xCD and a read beyond 16 meets no terminator.
    const char text[] = "xxabcxxabcxx  ab";  // 16 bytes, two matches of "a(b)c"
    std::memcpy(e.src, text, 16);
    std::memcpy(e.work, text, 16);
    for (int i = 0; i < 32; ++i) e.src16[i] = uint16_t('a' + i % 26);
    e.lenA = e.lenB = e.lenC = e.result = kSentinel;
    e.hash = 0x5EED5EED;
    for (int k = 0; k < 3; ++k) {
        // The strings are three bytes each at offsets 0, 4 and 8: "xxa", "cxx" and "bcx".
        e.srcArr[k] = e.src + 4 * k;
        e.srcLenArr[k] = 3;
        e.dstArr[k] = e.piece[k];
        e.dstLenArr[k] = 16;
    }
    std::strcpy(e.pattern, "a(b)c");
    std::strcpy(e.options, "g");
    // Five bytes, so that the terminating zero is copied with the four characters.
    std::memcpy(e.format, "[$1]", 5);
}

// The states the regular-expression exports get: a compiled pattern, a
// compiled format, and foreign memory that was never compiled.
struct States {
    // The vectors keep their size after states() has built them, so the pointers handed out stay
    // valid, and whole-vector comparisons show whether a call wrote into a block.
    std::vector<uint8_t> pattern, format, foreign;
    ZunRegExpState* compiled() { return reinterpret_cast<ZunRegExpState*>(pattern.data()); }
    ZunRegExpReplaceState* replace() { return reinterpret_cast<ZunRegExpReplaceState*>(format.data()); }
    ZunRegExpState* alien() { return reinterpret_cast<ZunRegExpState*>(foreign.data()); }
};

// Compiled once and shared by the tests of this file. A call that changed a block would affect
// later tests, which is one more reason to compare the blocks around each call.
States& states() {
    static States s = [] {
        States st;
        // Fixed sizes are used here instead of asking zunsRegExpGetSize, so a longer pattern has
        // to stay within these 65536 bytes.
        st.pattern.assign(1 << 16, 0);
        st.format.assign(256, 0);
        st.foreign.assign(1 << 16, 0x42);
        int err = 0;
        // The empty options leave out "g", so a replacement changes the first match alone; the
        // expected text in kHostile depends on that.
        zunsRegExpInit("a(b)c", "", reinterpret_cast<ZunRegExpState*>(st.pattern.data()), &err);
        zunsRegExpReplaceInit(reinterpret_cast<const uint8_t*>("[$1]"),
                              reinterpret_cast<ZunRegExpReplaceState*>(st.format.data()));
        return st;
    }();
    return s;
}

// How one call is made hostile.
struct Args {
    // A default Args changes nothing: -1 equals no pointer number, and both flags are off, so
    // len() and count() return the ordinary values. The tests then switch on one fault, or a
    // combination whose precedence they check.
    int nullIndex = -1;      // the required pointer passed as null
    bool badLength = false;  // every length negative (or below 1 where that is the minimum)
    bool badCount = false;   // every count below its minimum
    template <class T>
    T* p(int i, T* v) const { return i == nullIndex ? nullptr : v; }
    // Meant for values whose minimum is 0. Where the minimum is 1, as for zunsRegExpReplace_8u,
    // the row's prepare function sets 0 itself.
    int len(int v) const { return badLength ? -1 : v; }
    int count(int v) const { return badCount ? 0 : v; }
};

using Prepare = void (*)(Env&, const Args&);
using Call = ZunStatus (*)(Env&, const Args&);

// One row of the table. The numbers passed to p() in the call must cover 0 up to pointers - 1; a
// number that appears nowhere would leave the call valid, and the tests would miss the expected
// null status.
struct Export {
    const char* name;
    int pointers;   // required pointers, numbered 0.. in the call
    // In the zunsConcat_8u_D2L row, pointers is 4 and inner is 3: numbers 0 to 2 are arguments,
    // and number 3 is the first element of the source array, which prepare sets to null. Where
    // both values are equal there is no such inner pointer.
    int inner;      // from this number on, pointers inside an argument array (checked when reached)
    bool lengths;   // has length checks
    // The status expected for a length out of range. zunsRegExpReplace_8u reports zunStsBadSize,
    // the other rows with length checks zunStsBadLength.
    ZunStatus lengthStatus;
    bool counts;    // has count checks
    // Puts in/out lengths and array elements into the record before the call. It runs before the
    // snapshot in expectRefused, so these settings do not count as writes by the export.
    Prepare prepare;
    Call call;
    // With zero strings no element is looked at, so a bad count hides a bad element length.
    // NegativeLengthIsRefusedAndNothingWritten picks the expected status from this flag.
    bool lengthsInElements = false;  // lengths inside an argument array: checked after the count
};

// For rows whose arguments are all passed directly, so that expectRefused can call prepare without
// a null test.
void none(Env&, const Args&) {}

#define U8 reinterpret_cast<const uint8_t*>

// Pointers given without p(), such as the options of zunsRegExpInit, are outside the null tests;
// null options are accepted, as the last test of this file shows. A new export needs a row here
// and a new number in TableCoversEveryStatusReturningExport.
const Export kExports[] = {
    {"zunsCompareIgnoreCaseLatin_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsCompareIgnoreCaseLatin_8u(a.p(0, e.src), a.p(1, e.work), a.len(16), a.p(2, &e.result)); }},
    {"zunsCompare_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsCompare_8u(a.p(0, e.src), a.p(1, e.work), a.len(16), a.p(2, &e.result)); }},
    {"zunsEqual_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsEqual_8u(a.p(0, e.src), a.p(1, e.work), a.len(16), a.p(2, &e.result)); }},
    {"zunsConcatC_8u_D2L", 4, 3, true, zunStsBadLength, true,
     [](Env& e, const Args& a) { e.srcLenArr[0] = a.len(3); if (a.nullIndex == 3) e.srcArr[0] = nullptr; },
     [](Env& e, const Args& a) { return zunsConcatC_8u_D2L(a.p(0, e.srcArr), a.p(1, e.srcLenArr), a.count(3), ',', a.p(2, e.dst)); }, true},
    {"zunsConcat_8u_D2L", 4, 3, true, zunStsBadLength, true,
     [](Env& e, const Args& a) { e.srcLenArr[0] = a.len(3); if (a.nullIndex == 3) e.srcArr[0] = nullptr; },
     [](Env& e, const Args& a) { return zunsConcat_8u_D2L(a.p(0, e.srcArr), a.p(1, e.srcLenArr), a.count(3), a.p(2, e.dst)); }, true},
    {"zunsConcat_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsConcat_8u(a.p(0, e.src), a.len(5), a.p(1, e.work), a.len(5), a.p(2, e.dst)); }},
    {"zunsConvertUTF_16u8u", 4, 4, true, zunStsBadLength, false,
     [](Env& e, const Args& a) { e.lenA = a.len(32); e.lenB = a.len(64); },
     [](Env& e, const Args& a) { return zunsConvertUTF_16u8u(a.p(0, e.src16), a.p(1, &e.lenA), a.p(2, e.dst), a.p(3, &e.lenB), 0); }},
    {"zunsConvertUTF_8u16u", 4, 4, true, zunStsBadLength, false,
     [](Env& e, const Args& a) { e.lenA = a.len(16); e.lenB = a.len(32); },
     [](Env& e, const Args& a) { return zunsConvertUTF_8u16u(a.p(0, e.src), a.p(1, &e.lenA), a.p(2, e.dst16), a.p(3, &e.lenB), 1); }},
    {"zunsFindCAny_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFindCAny_8u(a.p(0, e.src), a.len(16), a.p(1, U8("cb")), a.len(2), a.p(2, &e.result)); }},
    {"zunsFindRevCAny_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFindRevCAny_8u(a.p(0, e.src), a.len(16), a.p(1, U8("cb")), a.len(2), a.p(2, &e.result)); }},
    {"zunsFindC_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFindC_8u(a.p(0, e.src), a.len(16), 'c', a.p(1, &e.result)); }},
    {"zunsFindRevC_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFindRevC_8u(a.p(0, e.src), a.len(16), 'c', a.p(1, &e.result)); }},
    {"zunsFindC_Z_8u", 2, 2, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsFindC_Z_8u(a.p(0, U8("xxabc")), 'c', a.p(1, &e.result)); }},
    {"zunsFind_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFind_8u(a.p(0, e.src), a.len(16), a.p(1, U8("abc")), a.len(3), a.p(2, &e.result)); }},
    {"zunsFindRev_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsFindRev_8u(a.p(0, e.src), a.len(16), a.p(1, U8("abc")), a.len(3), a.p(2, &e.result)); }},
    {"zunsFind_Z_8u", 3, 3, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsFind_Z_8u(a.p(0, U8("xxabc")), a.p(1, U8("bc")), a.p(2, &e.result)); }},
    {"zunsHashMSCS_16u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHashMSCS_16u32u(a.p(0, e.src16), a.len(32), a.p(1, &e.hash)); }},
    {"zunsHashMSCS_8u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHashMSCS_8u32u(a.p(0, e.src), a.len(16), a.p(1, &e.hash)); }},
    {"zunsHashSJ2_16u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHashSJ2_16u32u(a.p(0, e.src16), a.len(32), a.p(1, &e.hash)); }},
    {"zunsHashSJ2_8u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHashSJ2_8u32u(a.p(0, e.src), a.len(16), a.p(1, &e.hash)); }},
    {"zunsHash_16u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHash_16u32u(a.p(0, e.src16), a.len(32), a.p(1, &e.hash)); }},
    {"zunsHash_8u32u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsHash_8u32u(a.p(0, e.src), a.len(16), a.p(1, &e.hash)); }},
    {"zunsInsert_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsInsert_8u(a.p(0, e.src), a.len(16), a.p(1, U8("XY")), a.len(2), a.p(2, e.dst), a.len(3)); }},
    {"zunsInsert_8u_I", 3, 3, true, zunStsBadLength, false,
     [](Env& e, const Args& a) { e.lenA = a.len(16); },
     [](Env& e, const Args& a) { return zunsInsert_8u_I(a.p(0, U8("XY")), a.len(2), a.p(1, e.work), a.p(2, &e.lenA), a.len(3)); }},
    {"zunsLowercaseLatin_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsLowercaseLatin_8u(a.p(0, e.src), a.p(1, e.dst), a.len(16)); }},
    {"zunsLowercaseLatin_8u_I", 1, 1, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsLowercaseLatin_8u_I(a.p(0, e.work), a.len(16)); }},
    {"zunsUppercaseLatin_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsUppercaseLatin_8u(a.p(0, e.src), a.p(1, e.dst), a.len(16)); }},
    {"zunsUppercaseLatin_8u_I", 1, 1, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsUppercaseLatin_8u_I(a.p(0, e.work), a.len(16)); }},
    {"zunsRegExpFind_8u", 4, 4, true, zunStsBadLength, true,
     [](Env& e, const Args& a) { e.lenA = a.count(8); },
     [](Env& e, const Args& a) { return zunsRegExpFind_8u(a.p(0, e.src), a.len(16), a.p(1, states().compiled()), a.p(2, e.records), a.p(3, &e.lenA)); }},
    {"zunsRegExpGetSize", 2, 2, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsRegExpGetSize(a.p(0, e.pattern), a.p(1, &e.result)); }},
    {"zunsRegExpInit", 3, 3, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsRegExpInit(a.p(0, e.pattern), e.options, a.p(1, states().alien()), a.p(2, &e.result)); }},
    {"zunsRegExpReplaceGetSize", 1, 1, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsRegExpReplaceGetSize(e.format, a.p(0, &e.result)); }},
    {"zunsRegExpReplaceInit", 1, 1, false, zunStsOk, false, none,
     [](Env& e, const Args& a) { return zunsRegExpReplaceInit(e.format, a.p(0, reinterpret_cast<ZunRegExpReplaceState*>(e.work))); }},
    {"zunsRegExpReplace_8u", 8, 8, true, zunStsBadSize, false,
     [](Env& e, const Args& a) { e.lenA = a.badLength ? 0 : 16; e.lenB = a.badLength ? 0 : 64; e.lenC = 8; },
     [](Env& e, const Args& a) {
         // Three lengths go in and out here: source bytes in lenA, destination room in lenB and
         // record room in lenC. The bad-length case sets the first two to 0 and keeps 8 records,
         // so the refusal does not come from the record count.
         return zunsRegExpReplace_8u(a.p(0, e.src), a.p(1, &e.lenA), a.p(2, e.dst), a.p(3, &e.lenB), a.p(4, e.records),
                                     a.p(5, &e.lenC), a.p(6, states().compiled()), a.p(7, states().replace()));
     }},
    {"zunsRegExpSetFormat", 1, 1, false, zunStsOk, false, none,
     [](Env&, const Args& a) { return zunsRegExpSetFormat(1, a.p(0, states().compiled())); }},
    {"zunsRegExpSetMatchLimit", 1, 1, true, zunStsBadLength, false, none,
     [](Env&, const Args& a) { return zunsRegExpSetMatchLimit(a.badLength ? -1 : 10000, a.p(0, states().compiled())); }},
    {"zunsRemove_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsRemove_8u(a.p(0, e.src), a.len(16), a.p(1, e.dst), a.len(2), a.len(3)); }},
    {"zunsRemove_8u_I", 2, 2, true, zunStsBadLength, false,
     [](Env& e, const Args& a) { e.lenA = a.len(16); },
     [](Env& e, const Args& a) { return zunsRemove_8u_I(a.p(0, e.work), a.p(1, &e.lenA), a.len(2), a.len(3)); }},
    {"zunsReplaceC_8u", 2, 2, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsReplaceC_8u(a.p(0, e.src), a.p(1, e.dst), a.len(16), 'x', 'y'); }},
    {"zunsSplitC_8u_D2L", 5, 4, true, zunStsBadLength, true,
     [](Env& e, const Args& a) { e.lenA = a.count(3); if (a.nullIndex == 4) e.dstArr[0] = nullptr; },
     [](Env& e, const Args& a) { return zunsSplitC_8u_D2L(a.p(0, e.src), a.len(16), 'a', a.p(1, e.dstArr), a.p(2, e.dstLenArr), a.p(3, &e.lenA)); }},
    {"zunsTrimCAny_8u", 4, 4, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsTrimCAny_8u(a.p(0, e.src), a.len(16), a.p(1, U8("x ")), a.len(2), a.p(2, e.dst), a.p(3, &e.result)); }},
    {"zunsTrimStartCAny_8u", 4, 4, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsTrimStartCAny_8u(a.p(0, e.src), a.len(16), a.p(1, U8("x ")), a.len(2), a.p(2, e.dst), a.p(3, &e.result)); }},
    {"zunsTrimEndCAny_8u", 4, 4, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsTrimEndCAny_8u(a.p(0, e.src), a.len(16), a.p(1, U8("x ")), a.len(2), a.p(2, e.dst), a.p(3, &e.result)); }},
    {"zunsTrimC_8u", 3, 3, true, zunStsBadLength, false, none,
     [](Env& e, const Args& a) { return zunsTrimC_8u(a.p(0, e.src), a.len(16), 'x', a.p(1, e.dst), a.p(2, &e.result)); }},
    {"zunsTrimC_8u_I", 2, 2, true, zunStsBadLength, false,
     [](Env& e, const Args& a) { e.lenA = a.len(16); },
     [](Env& e, const Args& a) { return zunsTrimC_8u_I(a.p(0, e.work), a.p(1, &e.lenA), 'x'); }},
};

// Runs one hostile call and checks that it returned `expected` and wrote nothing.
void expectRefused(const Export& x, const Args& a, ZunStatus expected, const std::string& what) {
    Env e;
    reset(e);
    x.prepare(e, a);
    const Env before = e;
    States& st = states();
    // Full copies of the three blocks, since a state is passed by address and lies outside the
    // record.
    const std::vector<uint8_t> pattern = st.pattern, format = st.format, foreign = st.foreign;
    const ZunStatus s = x.call(e, a);
    EXPECT_EQ(s, expected) << x.name << ": " << what;
    // Compares the whole record, so it also catches a write to a field that the export was not
    // given.
    EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0) << x.name << ": " << what << " wrote an output";
    EXPECT_TRUE(pattern == st.pattern && format == st.format && foreign == st.foreign)
        << x.name << ": " << what << " wrote a state";
}

TEST(HostileInput, TableCoversEveryStatusReturningExport) {
    EXPECT_EQ(sizeof kExports / sizeof kExports[0], 45u);  // all 46 but the version query
    ASSERT_NE(zunchGetLibVersion(), nullptr);
    // Two calls must return the same address, not merely equal contents.
    EXPECT_EQ(zunchGetLibVersion(), zunchGetLibVersion());
}

TEST(HostileInput, EachNullPointerIsRefusedAndNothingWritten) {
    for (const Export& x : kExports)
        for (int i = 0; i < x.pointers; ++i) {
            Args a;
            a.nullIndex = i;
            expectRefused(x, a, zunStsNullPtr, "pointer " + std::to_string(i) + " null");
        }
}

TEST(HostileInput, NullPointerWinsOverBadLengthsAndCounts) {
    for (const Export& x : kExports)
        for (int i = 0; i < x.inner; ++i) {
            Args a;
            a.nullIndex = i;
            // The faults are limited to those the export checks.
            a.badLength = x.lengths;
            a.badCount = x.counts;
            expectRefused(x, a, zunStsNullPtr, "pointer " + std::to_string(i) + " null with bad lengths");
        }
}

TEST(HostileInput, NegativeLengthIsRefusedAndNothingWritten) {
    for (const Export& x : kExports) {
        if (!x.lengths) continue;
        Args a;
        a.badLength = true;
        expectRefused(x, a, x.lengthStatus, "lengths out of range");
        a.badCount = x.counts;  // a bad length wins over a bad count, unless it is an element's
        // Two outcomes when both are bad. zunsRegExpFind_8u has its length as an argument and
        // reports zunStsBadLength; zunsConcat_8u_D2L has lengths in an array and a count of 0, so
        // it reports zunStsBadSize.
        expectRefused(x, a, x.counts && x.lengthsInElements ? zunStsBadSize : x.lengthStatus,
                      "lengths and counts out of range");
    }
}

// Lengths remain valid, so the count is the sole reason for the refusal. The value used is 0, one
// below the minimum; INT_MIN follows in kHostile.
TEST(HostileInput, CountBelowMinimumIsRefusedAndNothingWritten) {
    for (const Export& x : kExports) {
        if (!x.counts) continue;
        Args a;
        a.badCount = true;
        expectRefused(x, a, zunStsBadSize, "count below 1");
    }
}

// Calls outside the generated table: positions beyond the data, extreme
// values, foreign states. `check` is null when nothing may be written.
struct Hostile {
    const char* what;
    ZunStatus expected;
    // Null when the values from reset() will do; the test checks for that before calling.
    void (*prepare)(Env&);
    ZunStatus (*call)(Env&);
    // The second argument is the record the call worked on, so addresses stored by the export can
    // be compared with after.src. The first is a copy at another address and serves for comparing
    // contents.
    void (*check)(const Env& before, const Env& after);
};

// The first rows expect a refusal and have no check. Removing 2 bytes at position 5 of 6 would end
// at 7, beyond the data, and INT_MAX + INT_MAX does not fit an int, so such a range cannot be
// tested by a plain sum. The later rows mostly succeed and state exactly which bytes may change.
const Hostile kHostile[] = {
    {"remove beyond the data", zunStsBadLength,
     nullptr, [](Env& e) { return zunsRemove_8u(e.src, 6, e.dst, 5, 2); }, nullptr},
    {"remove with a sum that overflows", zunStsBadLength,
     nullptr, [](Env& e) { return zunsRemove_8u(e.src, 5, e.dst, INT_MAX, INT_MAX); }, nullptr},
    {"remove in place with a sum that overflows", zunStsBadLength,
     [](Env& e) { e.lenA = 16; }, [](Env& e) { return zunsRemove_8u_I(e.work, &e.lenA, 2, INT_MAX); }, nullptr},
    {"remove with a negative source length", zunStsBadLength,
     nullptr, [](Env& e) { return zunsRemove_8u(e.src, -1, e.dst, 0, 0); }, nullptr},
    {"insert past the end", zunStsBadLength,
     nullptr, [](Env& e) { return zunsInsert_8u(e.src, 4, U8("XY"), 2, e.dst, 5); }, nullptr},
    {"insert at INT_MAX", zunStsBadLength,
     nullptr, [](Env& e) { return zunsInsert_8u(e.src, 4, U8("XY"), 2, e.dst, INT_MAX); }, nullptr},
    {"insert in place past the end", zunStsBadLength,
     [](Env& e) { e.lenA = 16; }, [](Env& e) { return zunsInsert_8u_I(U8("XY"), 2, e.work, &e.lenA, 17); }, nullptr},
    {"concatenation with INT_MIN strings", zunStsBadSize,
     nullptr, [](Env& e) { return zunsConcat_8u_D2L(e.srcArr, e.srcLenArr, INT_MIN, e.dst); }, nullptr},
    {"split into INT_MIN destinations", zunStsBadSize,
     [](Env& e) { e.lenA = INT_MIN; }, [](Env& e) { return zunsSplitC_8u_D2L(e.src, 16, 'a', e.dstArr, e.dstLenArr, &e.lenA); }, nullptr},
    {"match limit INT_MIN", zunStsBadLength,
     nullptr, [](Env&) { return zunsRegExpSetMatchLimit(INT_MIN, states().compiled()); }, nullptr},
    {"subject format 2", zunStsBadArg, nullptr, [](Env&) { return zunsRegExpSetFormat(2, states().compiled()); }, nullptr},
    {"subject format -1", zunStsBadArg, nullptr, [](Env&) { return zunsRegExpSetFormat(-1, states().compiled()); }, nullptr},
    {"search with a foreign block", zunStsBadRegExpState,
     [](Env& e) { e.lenA = 8; }, [](Env& e) { return zunsRegExpFind_8u(e.src, 16, states().alien(), e.records, &e.lenA); }, nullptr},
    {"search with a foreign block and no records", zunStsBadSize,
     [](Env& e) { e.lenA = 0; }, [](Env& e) { return zunsRegExpFind_8u(e.src, 16, states().alien(), e.records, &e.lenA); }, nullptr},
    {"replace with a foreign block", zunStsBadRegExpState,
     [](Env& e) { e.lenA = 16; e.lenB = 64; e.lenC = 8; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().alien(), states().replace()); }, nullptr},
    {"replace with a foreign format block", zunStsBadRegExpState,
     [](Env& e) { e.lenA = 16; e.lenB = 64; e.lenC = 8; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().compiled(), reinterpret_cast<ZunRegExpReplaceState*>(states().foreign.data())); }, nullptr},
    {"replace an empty source", zunStsBadSize,
     [](Env& e) { e.lenA = 0; e.lenB = 64; e.lenC = 8; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().compiled(), states().replace()); }, nullptr},
    {"replace into INT_MIN bytes", zunStsBadSize,
     [](Env& e) { e.lenA = 16; e.lenB = INT_MIN; e.lenC = 8; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().compiled(), states().replace()); }, nullptr},
    // Where the contract reads nothing, a huge length with a small buffer is harmless.
    {"substring longer than the source", zunStsOk,
     nullptr, [](Env& e) { return zunsFind_8u(e.src, 3, U8("abc"), INT_MAX, &e.result); },
     [](const Env&, const Env& after) { EXPECT_EQ(after.result, -1); }},
    {"reverse substring longer than the source", zunStsOk,
     nullptr, [](Env& e) { return zunsFindRev_8u(e.src, 3, U8("abc"), INT_MAX, &e.result); },
     [](const Env&, const Env& after) { EXPECT_EQ(after.result, -1); }},
    {"empty substring in a huge source", zunStsOk,
     nullptr, [](Env& e) { return zunsFind_8u(e.src, INT_MAX, U8(""), 0, &e.result); },
     [](const Env&, const Env& after) { EXPECT_EQ(after.result, -1); }},
    {"empty source split into INT_MAX destinations", zunStsOk,
     [](Env& e) { e.lenA = INT_MAX; }, [](Env& e) { return zunsSplitC_8u_D2L(e.src, 0, 'a', e.dstArr, e.dstLenArr, &e.lenA); },
     [](const Env& before, const Env& after) {
         // The count must come back as 0 although INT_MAX was offered, and the pieces must stay
         // untouched; the record really has three destinations.
         EXPECT_EQ(after.lenA, 0);
         EXPECT_EQ(std::memcmp(before.piece, after.piece, sizeof before.piece), 0);
     }},
    {"empty UTF-8 source into INT_MAX units", zunStsOk,
     [](Env& e) { e.lenA = 0; e.lenB = INT_MAX; }, [](Env& e) { return zunsConvertUTF_8u16u(e.src, &e.lenA, e.dst16, &e.lenB, 0); },
     [](const Env&, const Env& after) { EXPECT_EQ(after.lenA, 0); EXPECT_EQ(after.lenB, 0); }},
    {"empty UTF-16 source into INT_MAX bytes", zunStsOk,
     [](Env& e) { e.lenA = 0; e.lenB = INT_MAX; }, [](Env& e) { return zunsConvertUTF_16u8u(e.src16, &e.lenA, e.dst, &e.lenB, 0); },
     [](const Env&, const Env& after) { EXPECT_EQ(after.lenA, 0); EXPECT_EQ(after.lenB, 0); }},
    // Capacities far beyond the buffers: only what the result needs is written.
    {"search with an INT_MAX record capacity", zunStsOk,
     [](Env& e) { e.lenA = INT_MAX; }, [](Env& e) { return zunsRegExpFind_8u(e.src, 16, states().compiled(), e.records, &e.lenA); },
     [](const Env& before, const Env& after) {
         EXPECT_EQ(after.lenA, 2);  // the whole match and its group
         // The first "abc" starts at offset 2 of the text.
         EXPECT_EQ(after.records[0].start, after.src + 2);
         // Records 0 and 1 are used, so the six behind them must keep their fill. The array holds
         // 8, whatever the capacity claimed.
         EXPECT_EQ(std::memcmp(&after.records[2], &before.records[2], sizeof(ZunRegExpFind) * 6), 0);
     }},
    {"replace into an INT_MAX capacity", zunStsOk,
     [](Env& e) { e.lenA = 16; e.lenB = INT_MAX; e.lenC = 8; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().compiled(), states().replace()); },
     [](const Env& before, const Env& after) {
         // The whole source counts as consumed, including the text after the last replacement.
         EXPECT_EQ(after.lenA, 16);
         // The match "abc" becomes "[b]", the group in brackets. Both are three bytes, so the
         // result is again 16 bytes long, and the second "abc" stays because the pattern was
         // compiled without "g".
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.dst), size_t(after.lenB)), "xx[b]xxabcxx  ab");
         // The 48 bytes after the result must keep their fill.
         EXPECT_EQ(std::memcmp(after.dst + after.lenB, before.dst + after.lenB, size_t(64 - after.lenB)), 0);
     }},
    // No record room: the search refuses, and the replacement copies the source unchanged.
    {"replace with no record room", zunStsBadSize,
     [](Env& e) { e.lenA = 16; e.lenB = 10; e.lenC = 0; }, [](Env& e) { return zunsRegExpReplace_8u(e.src, &e.lenA, e.dst, &e.lenB, e.records, &e.lenC, states().compiled(), states().replace()); },
     [](const Env& before, const Env& after) {
         // An error status together with output: the copy is limited by the smaller of 16 source
         // bytes and 10 bytes of room, so both lengths come back as 10.
         EXPECT_EQ(after.lenA, 10);
         EXPECT_EQ(after.lenB, 10);
         EXPECT_EQ(std::memcmp(after.dst, before.src, 10), 0);
         // The other 54 of the 64 destination bytes are unchanged.
         EXPECT_EQ(std::memcmp(after.dst + 10, before.dst + 10, 54), 0);
         EXPECT_EQ(std::memcmp(after.records, before.records, sizeof before.records), 0);
     }},
    // A null element after a good one: the good one is done, nothing after it.
    {"concatenation with a null second string", zunStsNullPtr,
     [](Env& e) { e.srcArr[1] = nullptr; }, [](Env& e) { return zunsConcat_8u_D2L(e.srcArr, e.srcLenArr, 3, e.dst); },
     [](const Env& before, const Env& after) {
         // The first string is "xxa", three bytes, which leaves 61 bytes that must not change. The
         // third string is valid, but its bytes must not appear either.
         EXPECT_EQ(std::memcmp(after.dst, before.src, 3), 0);
         EXPECT_EQ(std::memcmp(after.dst + 3, before.dst + 3, 61), 0);
     }},
};

// Follows the same order as expectRefused, but a row may replace the comparison of the whole
// record with its own check.
TEST(HostileInput, ExtremeAndForeignArguments) {
    for (const Hostile& h : kHostile) {
        Env e;
        reset(e);
        if (h.prepare) h.prepare(e);
        const Env before = e;
        States& st = states();
        const std::vector<uint8_t> pattern = st.pattern, format = st.format, foreign = st.foreign;
        const ZunStatus s = h.call(e);
        EXPECT_EQ(s, h.expected) << h.what;
        // Holds for each row, including those that succeed: a search or replacement has no reason
        // to write to the format or the foreign block.
        EXPECT_TRUE(foreign == st.foreign && format == st.format) << h.what << " wrote a foreign or format state";
        if (h.check) {
            h.check(before, e);
        } else {
            EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0) << h.what << " wrote an output";
            // The compiled state is compared just for rows without a check, where nothing may be
            // written.
            EXPECT_TRUE(pattern == st.pattern) << h.what << " wrote the compiled state";
        }
    }
}

// A match limit of INT_MAX allows more recursion than any stack holds: a
// deeply recursing pattern must still end with a status, not overflow.
TEST(HostileInput, HugeMatchLimitWithDeepRecursionEndsWithAStatus) {
    const char* pattern = "(a|b)*c";
    int size = 0;
    ASSERT_EQ(zunsRegExpGetSize(pattern, &size), zunStsOk);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    auto* state = reinterpret_cast<ZunRegExpState*>(block.data());
    int err = 0;
    // Null options are allowed and are not counted among the required pointers in kExports.
    ASSERT_EQ(zunsRegExpInit(pattern, nullptr, state, &err), zunStsOk);
    // Has to follow the compilation, which fills the block that holds the state.
    ASSERT_EQ(zunsRegExpSetMatchLimit(INT_MAX, state), zunStsOk);
    std::string subject;
    // Makes a subject of 400001 bytes with the final 'c'. Each letter is one more round of the
    // group, and the pattern can match only by taking them all up to that 'c'.
    for (int i = 0; i < 200000; ++i) subject += "ab";
    subject += 'c';
    ZunRegExpFind records[2];
    int count = 2;
    const ZunStatus s = zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>(subject.data()), int(subject.size()), state,
                                          records, &count);
    // Both endings are accepted, since how deep the matcher gets can depend on the stack
    // available; what counts is that the call returns.
    EXPECT_TRUE(s == zunStsOk || s == zunStsMatchLimitExceeded) << s;
    if (s == zunStsOk) {
        // If the search succeeds, its result must be complete: one record for the whole match and
        // one for the group, with the first covering the entire subject.
        EXPECT_EQ(count, 2);
        EXPECT_EQ(records[0].length, int(subject.size()));
    }
}

}  // namespace
