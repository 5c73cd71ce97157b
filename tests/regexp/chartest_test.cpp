// Character tests of the matcher: byte and type tests, folding, code-point and
// property tests, marks and the extended character, and the class test with
// hand-built node arrays (the items as the class compiler writes them).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "regexp/chartest.h"
#include "regexp/chartest_support.h"
#include "regexp/property.h"
#include "support/guarded_buffer.h"
#include "unicode/ucd.h"

namespace {

using namespace zun;
using zuntest::GuardedBuffer;

constexpr u32 kCaseless = RE_FLAG_CASELESS;

const u8* bytes(const char* s) { return reinterpret_cast<const u8*>(s); }

// ---- byte and type tests ----

TEST(ByteTest, CaselessOnlyPairsAsciiLettersDifferingInBit0x20) {
    struct Case {
        u8 subject, pattern;
        u32 flags;
        bool equal;
    };
    // Several refused pairs differ in bit 0x20 and nothing else: '@' 0x40 and '`' 0x60, '[' 0x5B
    // and '{' 0x7B, '1' 0x31 and 0x11, 0xC9 and 0xE9. Ignoring that bit is therefore not enough;
    // the byte must also be an ASCII letter. The code-point test further down does pair 0xC9 with
    // 0xE9.
    const Case cases[] = {
        {'a', 'a', 0, true},        {'a', 'A', 0, false},       {'a', 'A', kCaseless, true},
        {'Z', 'z', kCaseless, true}, {'k', 'K', kCaseless, true}, {'@', '`', kCaseless, false},
        {'[', '{', kCaseless, false}, {'`', '@', kCaseless, false}, {0xC9, 0xE9, kCaseless, false},
        {0xE9, 0xC9, kCaseless, false}, {'1', 0x11, kCaseless, false}, {0, 0, kCaseless, true},
        {'a', 'b', kCaseless, false}, {0xFF, 0xFF, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regexpByteEqual(c.subject, c.pattern, c.flags), c.equal)
            << int(c.subject) << " " << int(c.pattern) << " " << c.flags;
    // The rule looks at the subject byte: a non-letter subject needs an exact match.
    for (int s = 0; s < 256; ++s)
        for (int p = 0; p < 256; ++p) {
            // For 'K' (0x4B) this rule allows 'K' itself and 0x4B ^ 0x20 = 0x6B, 'k'; for '1' it
            // allows just '1'. The second assertion passes two unrelated option flags and expects
            // plain equality, so neither may leak into the byte comparison.
            bool letter = (s >= 'A' && s <= 'Z') || (s >= 'a' && s <= 'z');
            bool expect = s == p || (letter && (s ^ 0x20) == p);
            ASSERT_EQ(regexpByteEqual((u8)s, (u8)p, kCaseless), expect) << s << " " << p;
            ASSERT_EQ(regexpByteEqual((u8)s, (u8)p, RE_FLAG_DOTALL | RE_FLAG_MULTILINE), s == p) << s << " " << p;
        }
}

TEST(TypeTest, EachTypeByteAcceptsItsSetOfBytes) {
    std::string word = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    std::string space = "\t\n\f\r ";
    std::string digit = "0123456789";
    for (int b = 0; b < 256; ++b) {
        // The strings hold only ASCII, so bytes from 0x80 up are outside each set: the lower-case
        // types refuse them and the upper-case ones, expected as exact complements, accept them.
        // That is how \W can take the lead byte of a multi-byte character.
        bool w = word.find((char)b) != std::string::npos;
        bool s = b != 0 && space.find((char)b) != std::string::npos;
        bool d = b != 0 && digit.find((char)b) != std::string::npos;
        w = w && b != 0;
        u8 x = (u8)b;
        EXPECT_EQ(regexpTypeTest('w', x, 0), w) << b;
        EXPECT_EQ(regexpTypeTest('W', x, 0), !w) << b;
        EXPECT_EQ(regexpTypeTest('s', x, 0), s) << b;
        EXPECT_EQ(regexpTypeTest('S', x, 0), !s) << b;
        EXPECT_EQ(regexpTypeTest('d', x, 0), d) << b;
        EXPECT_EQ(regexpTypeTest('D', x, 0), !d) << b;
        EXPECT_EQ(regexpTypeTest('.', x, 0), b != '\n') << b;
        EXPECT_TRUE(regexpTypeTest('.', x, RE_FLAG_DOTALL)) << b;
        EXPECT_EQ(regexpTypeTest('w', x, kCaseless), w) << b;  // caseless changes no type
        // A byte that is no type letter answers no for each subject byte. 'C' and 'X' are valid
        // escapes but not types, and an unknown upper-case letter must not be read as the negation
        // of a lower-case one.
        for (u8 other : {(u8)'x', (u8)'b', (u8)0, (u8)'C', (u8)'X'}) EXPECT_FALSE(regexpTypeTest(other, x, 0)) << b;
    }
    EXPECT_FALSE(regexpTypeTest('s', 0x0B, 0));  // vertical tab is no \s
}

TEST(TypeTest, LengthTakesAWholeValidSequenceElseOneByte) {
    struct Case {
        const char* text;
        int remaining, length;
    };
    // The remaining count matters as much as the bytes: C3 A9 has length 2 with two bytes
    // remaining and length 1 with one. F8 88 80 80 80 encodes 0x200000, the smallest value that
    // needs five bytes, so lengths above four are legal here.
    const Case cases[] = {
        {"a", 1, 1},          {"\xC3\xA9", 2, 2},    {"\xE2\x82\xAC", 3, 3}, {"\xF0\x9F\x98\x80", 4, 4},
        {"\xE2\x82", 2, 1},   {"\xC3\xA9", 1, 1},    {"\xFF", 1, 1},         {"\xC0\xAF", 2, 1},
        {"\xA9\xA9", 2, 1},   {"\xF8\x88\x80\x80\x80", 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(regexpTypeLength(bytes(c.text), c.remaining), c.length) << c.text;
}

// ---- folding and code-point literals ----

TEST(FoldCase, SimpleLowerCaseMappingOrTheValueItself) {
    struct Case {
        int32_t cp, fold;
    };
    // U+01C5 is a title-case letter and still folds to its lower case U+01C6, while the dotless i
    // U+0131 is lower case already and stays. Surrogates, values above 0x10FFFF and negative
    // values come back unchanged, so a range check has to cover both ends of int32_t.
    const Case cases[] = {
        {'A', 'a'},          {'a', 'a'},           {'0', '0'},           {0xC9, 0xE9},      {0x212A, 'k'},
        {0x130, 'i'},        {0x131, 0x131},       {0x1C5, 0x1C6},       {0x1E9E, 0xDF},    {0x4E00, 0x4E00},
        {0xD800, 0xD800},    {0x10FFFF, 0x10FFFF}, {0x110000, 0x110000}, {0x7FFFFFFF, 0x7FFFFFFF},
        {-1, -1},            {(int32_t)0x80000000, (int32_t)0x80000000},
    };
    for (const Case& c : cases) EXPECT_EQ(regexpFoldCase(c.cp), c.fold) << std::hex << c.cp;
}

TEST(CodePointTest, FoldsBothSidesOnlyWhenCaseless) {
    EXPECT_TRUE(regexpCodePointTest(0x212A, 'k', kCaseless));  // Kelvin sign literal matches "k"
    EXPECT_TRUE(regexpCodePointTest(0x212A, 'K', kCaseless));
    EXPECT_FALSE(regexpCodePointTest(0x212A, 'k', 0));
    EXPECT_TRUE(regexpCodePointTest(0xE9, 0xC9, kCaseless));
    EXPECT_FALSE(regexpCodePointTest(0xE9, 0xC9, 0));
    // As 32-bit patterns, -1 and 0x7FFFFFFF differ only in the top bit, so this fails if folding
    // or comparing drops the sign.
    EXPECT_FALSE(regexpCodePointTest(-1, 0x7FFFFFFF, kCaseless));
    EXPECT_TRUE(regexpCodePointTest(0x7FFFFFFF, 0x7FFFFFFF, 0));
}

TEST(CodePointTest, AtPositionNeverMatchesAnInvalidSequence) {
    struct Case {
        int32_t cp;
        const char* text;
        int remaining;
        u32 flags;
        int length;  // 0: no match
    };
    // A lone byte is decoded to its own value, so 0xE9, 0xFF and the cut-off 0xC3 would equal the
    // literal of the same number if length 1 with a value of 0x80 or more were not taken as
    // invalid. C0 AF carries the payload bits of 0x2F but is overlong, so it does not match '/'.
    const Case cases[] = {
        {0xE9, "\xC3\xA9", 2, 0, 2},         {0xE9, "\xE9", 1, 0, 0},           {0xE9, "\xC3\x89", 2, kCaseless, 2},
        {0xE9, "\xC3\x89", 2, 0, 0},         {0x212A, "k", 1, kCaseless, 1},    {0x212A, "\xE2\x84\xAA", 3, 0, 3},
        {0xC3, "\xC3\xA9", 1, 0, 0},         {0xFF, "\xFF", 1, 0, 0},           {'a', "A", 1, kCaseless, 1},
        {0x2F, "\xC0\xAF", 2, 0, 0},         {0x20AC, "\xE2\x82\xAC", 3, 0, 3}, {0x20AC, "\xE2\x82", 2, 0, 0},
    };
    for (const Case& c : cases) {
        // No character has length -7, so finding it again after a refusal proves that the output
        // was not written.
        int length = -7;
        bool yes = regexpCodePointAt(c.cp, bytes(c.text), c.remaining, c.flags, &length);
        EXPECT_EQ(yes, c.length > 0) << std::hex << c.cp << " " << c.text;
        EXPECT_EQ(length, c.length > 0 ? c.length : -7) << std::hex << c.cp;  // untouched on no
    }
}

// ---- properties ----

RegExpNode property(const char* escape) {  // from the escape letter on
    RegExpNode node{};
    int count = 0;
    const u8* pos = bytes(escape);
    // The last argument carries the negation, -1 for \P and 0 for \p, and a return of 0 means the
    // escape was parsed. EXPECT is used because the ASSERT macros cannot return from a function
    // that has a result.
    EXPECT_EQ(regexpParseProperty(&pos, &node, &count, escape[0] == 'P' ? -1 : 0), 0) << escape;
    return node;
}

TEST(PropertyTest, CategoriesCompareMajorBitsAndShareASubcategory) {
    struct Case {
        const char* escape;
        int32_t cp;
        bool yes;
    };
    // \p{L&} covers upper, lower and title case but not the modifier letter U+02B0. U+9FC4 is
    // expected as unassigned, so newer character tables would change these rows. Values above
    // 0x10FFFF count as Cn and yet lie outside \p{Any}, which is why \P{Any} accepts 0x110000.
    const Case cases[] = {
        {"pL", 'a', true},          {"pL", 0x2B0, true},        {"pL", '1', false},        {"p{Lu}", 'A', true},
        {"p{Lu}", 'a', false},      {"P{Lu}", 'a', true},       {"P{Lu}", 'A', false},     {"P{Lu}", 0x9FC4, true},
        {"p{L&}", 'a', true},       {"p{L&}", 0x1C5, true},     {"p{L&}", 0x2B0, false},   {"p{Cn}", 0x9FC4, true},
        {"p{Cn}", 0x4E00, false},   {"p{Lo}", 0x4E00, true},    {"p{Lo}", 0x20000, true},  {"p{Cn}", 0x2A6D7, true},
        {"p{Cs}", 0xDB80, true},    {"p{Co}", 0x10FFFD, true},  {"p{Cn}", 0x10FFFE, true}, {"p{Cn}", 0x110000, true},
        {"pC", 0x7FFFFFFF, true},   {"pM", 0x301, true},        {"p{Mn}", 0x903, false},   {"p{Mc}", 0x903, true},
        {"pN", '7', true},          {"p{Nd}", 0x2160, false},   {"p{Nl}", 0x2160, true},   {"pZ", ' ', true},
        {"pP", '!', true},          {"pS", '+', true},          {"p{Sm}", '$', false},     {"p{Sc}", '$', true},
        {"p{Cc}", 0, true},         {"p{Any}", 0x10FFFF, true}, {"p{Any}", 0x110000, false}, {"P{Any}", 0x110000, true},
    };
    for (const Case& c : cases) {
        RegExpNode node = property(c.escape);
        EXPECT_EQ(regexpPropertyTest(&node, c.cp), c.yes) << c.escape << " " << std::hex << c.cp;
    }
    // The category argument combines a major with one bit for each wanted subcategory, and one
    // shared subcategory bit is enough. The title-case letter U+01C5 has the same major but
    // neither of the two bits, so it is refused.
    RegExpNode several{RE_CATEGORY, 0x83, 0, 0, nullptr};  // Ll or Lu
    EXPECT_TRUE(regexpPropertyTest(&several, 'a'));
    EXPECT_TRUE(regexpPropertyTest(&several, 'A'));
    EXPECT_FALSE(regexpPropertyTest(&several, 0x1C5));
    // 0x101 shares its low bit 0x01 with the letter mask 0x83 above. Comparing only the low bits
    // could let a letter pass as a mark, so the majors have to agree first.
    RegExpNode wrongMajor{RE_CATEGORY, 0x101, 0, 0, nullptr};  // Mn's bit under the mark major only
    EXPECT_FALSE(regexpPropertyTest(&wrongMajor, 'a'));
}

TEST(PropertyTest, BlocksAreInclusiveRangesNegatedOnce) {
    RegExpNode basic = property("p{InBasicLatin}");
    // If both the parser and the matcher inverted the answer, the two negations would cancel and
    // this node would behave like the plain one. The loop therefore expects opposite answers on
    // either side of the 0x7F boundary and for values beyond Unicode.
    RegExpNode notBasic = property("P{InBasicLatin}");
    for (int32_t cp : {0, 0x41, 0x7F, 0x80, 0xE9, 0x10FFFF, 0x7FFFFFFF}) {
        bool in = cp <= 0x7F;
        EXPECT_EQ(regexpPropertyTest(&basic, cp), in) << cp;
        EXPECT_EQ(regexpPropertyTest(&notBasic, cp), !in) << cp;
    }
    RegExpNode cjk = property("p{InCJKUnifiedIdeographs}");
    EXPECT_FALSE(regexpPropertyTest(&cjk, 0x4DFF));
    EXPECT_TRUE(regexpPropertyTest(&cjk, 0x4E00));
    EXPECT_TRUE(regexpPropertyTest(&cjk, 0x9FFF));
    EXPECT_FALSE(regexpPropertyTest(&cjk, 0xA000));
}

TEST(PropertyTest, ScriptListsMatchWhatALinearScanOfTheirPairsFinds) {
    std::mt19937 rng(11);
    for (const UcdScript& s : ucdScripts) {
        std::string escape = std::string("p{") + s.name;
        RegExpNode node = property(escape.c_str());
        RegExpNode negated = node;
        negated.arg2 = -1;
        // This slow scan is the reference answer: inclusive at both ends of a pair and independent
        // of how the matcher searches its list. The negated node must give the opposite for the
        // same value.
        auto linear = [&](int32_t cp) {
            for (int i = 0; i < s.pairCount; ++i)
                if (ucdScriptPairs[s.firstPair + i][0] <= cp && cp <= ucdScriptPairs[s.firstPair + i][1]) return true;
            return false;
        };
        std::vector<int32_t> probes = {0, 0x10FFFF, 0x110000, 0x7FFFFFFF};
        // Off-by-one errors of a search show at the edges of a pair, so both ends are probed
        // together with their neighbours. A pair starting at 0 would yield -1, which the loop
        // below skips. The fixed seed makes the 2000 random probes the same on each run.
        for (int i = 0; i < s.pairCount; ++i)
            for (int d = -1; d <= 1; ++d) {
                probes.push_back(ucdScriptPairs[s.firstPair + i][0] + d);
                probes.push_back(ucdScriptPairs[s.firstPair + i][1] + d);
            }
        for (int i = 0; i < 2000; ++i) probes.push_back((int32_t)(rng() % 0x110000));
        for (int32_t cp : probes) {
            if (cp < 0) continue;
            ASSERT_EQ(regexpPropertyTest(&node, cp), linear(cp)) << s.name << " " << std::hex << cp;
            ASSERT_EQ(regexpPropertyTest(&negated, cp), !linear(cp)) << s.name << " " << std::hex << cp;
        }
    }
    // The pair contains the probed 0x41, so a yes would show that the list was read although the
    // node stands for an empty one. Negation still applies to the empty list and turns the no into
    // a yes.
    const int32_t pairs[1][2] = {{0x41, 0x5A}};
    RegExpNode empty{RE_RANGESET, 1, 0, 0, pairs};
    EXPECT_FALSE(regexpPropertyTest(&empty, 0x41));  // an empty list matches nothing
    empty.arg2 = -1;
    EXPECT_TRUE(regexpPropertyTest(&empty, 0x41));
    RegExpNode other{RE_CODEPOINT, 0x41, 0, 0, nullptr};
    EXPECT_FALSE(regexpPropertyTest(&other, 0x41));  // not a property kind
}

// ---- marks and the extended character ----

TEST(Marks, MarksAreMnMcMeAndBasesAreListedNonMarks) {
    struct Case {
        int32_t cp;
        bool mark, base;
    };
    // Mark and base are not complements: U+9FC4 and 0x110000 are neither, because a base has to be
    // listed. Surrogates and private-use characters are listed, so they do count as bases.
    const Case cases[] = {
        {0x301, true, false},  {0x903, true, false},   {0x20DD, true, false},  {'a', false, true},
        {0x4E00, false, true}, {0xAC00, false, true},  {0xE000, false, true},  {0xD800, false, true},
        {0x9FC4, false, false}, {0x110000, false, false}, {0xE01EF, true, false}, {0xFFFD, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regexpIsMark(c.cp), c.mark) << std::hex << c.cp;
        EXPECT_EQ(regexpIsBase(c.cp), c.base) << std::hex << c.cp;
    }
}

TEST(ExtendedCharacter, ABaseTakesEveryFollowingMark) {
    struct Case {
        const char* text;
        int remaining, length;
    };
    // A result of 0 means that no extended character starts here. In the second row e takes one
    // byte and the two marks two each, giving 5, and the base x stops the run. The count passed
    // may be shorter than the text, which puts the end of the subject inside or before a mark.
    const Case cases[] = {
        {"a", 1, 1},
        {"e\xCC\x81\xCC\x82x", 6, 5},       // e + U+0301 + U+0302, then a base
        {"\xCC\x81", 2, 0},                 // a mark cannot start one
        {"e\xCC", 2, 1},                    // a cut-off mark ends the marks
        {"e\xCC\x81", 2, 1},                // so does the end of the subject
        {"e\xFF\xCC\x81", 4, 1},            // an invalid byte ends the marks
        {"\xE4\xB8\x80\xCC\x81", 5, 5},     // an ideograph of a range row is a base
        {"\xE9\xBF\x84\xCC\x81", 5, 0},     // U+9FC4 is listed nowhere: no base
        {"\xFF", 1, 1},                     // an invalid byte counts as the character U+00FF
        {"a\xE0\xA4\x83", 4, 4},            // Mc is a mark too
        {"", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(regexpExtCharLength(bytes(c.text), c.remaining), c.length) << c.text;
}

TEST(ExtendedCharacter, NeverReadsPastTheSubject) {
    GuardedBuffer buf(64);
    std::string text = "e";
    for (int i = 0; i < 20; ++i) text += "\xCC\x81";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        const u8* p = buf.placeAtEnd(text.data(), cut);
        // Only complete marks count. With cut = 4 the subject is e, CC 81, CC, and 1 + (3 / 2) * 2
        // = 3 leaves the dangling lead byte out. The subject ends right at the guard page, so
        // looking for the missing continuation byte would fault instead of passing unnoticed.
        int expect = cut == 0 ? 0 : 1 + (int)((cut - 1) / 2) * 2;
        EXPECT_EQ(regexpExtCharLength(p, (int)cut), expect) << cut;
    }
}

// ---- classes ----

// A class node and its items, built like the class compiler builds them.
struct Class {
    // Element 0 is the class header and the items follow it directly, in the order they were
    // added. The matcher gets a pointer to the header and finds the items behind it, so they have
    // to stay in one contiguous array.
    std::vector<RegExpNode> nodes;
    explicit Class(int negated) { nodes.push_back({RE_CLASS, negated, 0, 0, nullptr}); }
    Class& add(RegExpNode item) {
        nodes.push_back(item);
        // The header's arg2 holds the number of items and is renewed on each add, so the class can
        // be tested after any step of a chain. The returned reference may point to a temporary:
        // the tests copy it into a named Class, while binding a reference to it would dangle.
        nodes[0].arg2 = (int32_t)nodes.size() - 1;
        return *this;
    }
    // inv is the item's own inversion, -1 or 0, and is separate from the negation of the whole
    // class in the header. Property items take no inv here because their negation comes from
    // writing P instead of p in the escape.
    Class& byte(u8 b, int inv = 0) { return add({RE_CHAR, b, 0, inv, nullptr}); }
    Class& range(int32_t lo, int32_t hi, int inv = 0) { return add({RE_RANGE, lo, hi, inv, nullptr}); }
    Class& type(u8 t, int inv = 0) { return add({RE_CTYPE, t, 0, inv, nullptr}); }
    Class& codePoint(int32_t cp) { return add({RE_CODEPOINT, cp, 0, 0, nullptr}); }
    Class& prop(const char* escape) { return add(property(escape)); }
    Class& ext() { return add({RE_EXTCHAR, 0, 0, 0, nullptr}); }
    // Consumed length, 0 for no match.
    int test(const char* text, u32 flags = 0) const { return test(bytes(text), (int)std::strlen(text), flags); }
    // The explicit length is needed for subjects that contain a zero byte and for those placed
    // against a guard page without a terminator, where strlen would stop early or read too far.
    int test(const u8* p, int remaining, u32 flags) const {
        int length = -7;
        bool yes = regexpClassTest(nodes.data(), p, remaining, flags, &length);
        // The length has to be written on a yes and left alone on a no. Returning 0 for a refusal
        // stays unambiguous because a match on a non-empty subject consumes at least one byte.
        EXPECT_EQ(length == -7, !yes) << "length written exactly on a match";
        return yes ? length : 0;
    }
};

TEST(ClassTest, NegatedClassConsumesTheWholeCharacter) {
    Class notA = Class(-1).byte('a');
    EXPECT_EQ(notA.test("a"), 0);
    EXPECT_EQ(notA.test("\xC3\xA9"), 2);
    EXPECT_EQ(notA.test("b"), 1);
    EXPECT_EQ(notA.test("\xFF"), 1);
    // Case folding is applied before the class negation: A matches the member a, so the negated
    // class refuses it.
    EXPECT_EQ(notA.test("A", kCaseless), 0);
    Class aOrB = Class(0).byte('a').byte('b');
    EXPECT_EQ(aOrB.test("b"), 1);
    EXPECT_EQ(aOrB.test("c"), 0);
    EXPECT_EQ(aOrB.test("B", kCaseless), 1);
}

TEST(ClassTest, ByteItemsTestTheFirstByteAndConsumeTheCharacter) {
    // The item compares only the first byte, C3, but the match takes the full two-byte character.
    // The next class shows the reverse: the character U+00E9 begins with C3, so a byte item 0xE9
    // refuses it.
    Class leadByte = Class(0).byte(0xC3);  // written as "\xC3": byte semantics
    EXPECT_EQ(leadByte.test("\xC3\xA9"), 2);
    Class e9 = Class(0).byte(0xE9).byte('a');  // "[\xE9a]"
    EXPECT_EQ(e9.test("\xE9"), 1);
    EXPECT_EQ(e9.test("\xC3\xA9"), 0);
}

TEST(ClassTest, MembersWrittenInUtf8MatchByCodePoint) {
    // "[é]" and "[éa]": a multi-byte member, even below 0x100, is a code point.
    Class e = Class(0).codePoint(0xE9).byte('a');
    EXPECT_EQ(e.test("\xC3\xA9"), 2);
    EXPECT_EQ(e.test("\xC3\x89", kCaseless), 2);
    EXPECT_EQ(e.test("\xC3\x89"), 0);
    EXPECT_EQ(e.test("\xE9"), 0);  // a lone byte E9 is an invalid sequence
    EXPECT_EQ(e.test("\xE9", kCaseless), 0);
    EXPECT_EQ(e.test("a"), 1);
    Class euro = Class(0).codePoint(0x20AC).byte('x');
    EXPECT_EQ(euro.test("\xE2\x82\xAC"), 3);
    EXPECT_EQ(euro.test("\xE2\x82"), 0);
}

TEST(ClassTest, RangesCompareBytesOrFoldedCodePoints) {
    Class lower = Class(0).range('a', 'z');
    EXPECT_EQ(lower.test("q"), 1);
    EXPECT_EQ(lower.test("Q"), 0);
    EXPECT_EQ(lower.test("Q", kCaseless), 1);
    EXPECT_EQ(lower.test("\xE2\x84\xAA", kCaseless), 3);  // Kelvin sign folds into a-z
    EXPECT_EQ(lower.test("\xE2\x84\xAA"), 0);
    // Without the caseless flag U+00E9 is above 0xDE and fails. With it the bounds fold to 0xE0
    // and 0xFE and the value stays 0xE9, so it falls inside.
    Class latin1Upper = Class(0).range(0xC0, 0xDE);  // "[À-Þ]"
    EXPECT_EQ(latin1Upper.test("\xC3\xA9", kCaseless), 2);
    EXPECT_EQ(latin1Upper.test("\xC3\xA9"), 0);
    EXPECT_EQ(latin1Upper.test("\xC3\x89"), 2);
    EXPECT_EQ(latin1Upper.test("\xC9"), 1);  // an invalid byte compares as a byte
    Class high = Class(0).range(0x80, 0xFF);
    EXPECT_EQ(high.test("\xFF"), 1);
    EXPECT_EQ(high.test("\xC3\xA9"), 2);
    // The first byte of the euro sign, E2, would fit into 0x7B to 0xFF. The refusal shows that a
    // valid sequence is compared by its decoded value and not by its lead byte.
    Class punct = Class(0).range(0x7B, 0xFF);
    EXPECT_EQ(punct.test("\xE2\x82\xAC"), 0);  // U+20AC is above the range
}

// UTF-8 bytes of a value up to 0x7FFFFFFF, shortest form.
std::string utf8(uint32_t v) {
    std::string out;
    if (v < 0x80) return std::string(1, (char)v);
    int n = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
    static const u8 marks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    out.resize(n);
    // Fills the continuation bytes from the end, six bits at a time, and leaves the top bits for
    // the lead byte. For 0x20AC, n is 3: the last byte becomes 0x80 | 0x2C = AC, the middle one
    // 0x80 | 0x02 = 82, and the remaining 2 gives E2.
    for (int i = n - 1; i > 0; --i, v >>= 6) out[i] = (char)(0x80 | (v & 0x3F));
    out[0] = (char)(marks[n] | v);
    return out;
}

TEST(ClassTest, ComplementRangesOfANegatedPosixNameAnswerTheOppositeOfTheName) {
    // A negated name of several items is written as the ranges of its
    // complement over every decodable value; with the range rule (bounds
    // folded with the value) the two answers must differ for every
    // character, caseless or not.
    constexpr int32_t top = 0x7FFFFFFF;
    struct Name {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> items, complement;
    };
    // Each complement list has to cover 0 to top without touching an item. For blank, the gaps at
    // 0x09 and 0x20 between 0x00-0x08, 0x0A-0x1F and 0x21-top are exactly its two items. An edit
    // to one list needs the matching edit in the other.
    const Name names[] = {
        {"alpha", {{'a', 'z'}, {'A', 'Z'}}, {{0x00, 0x40}, {0x5B, 0x60}, {0x7B, top}}},
        {"alnum", {{'a', 'z'}, {'A', 'Z'}, {'0', '9'}}, {{0x00, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, top}}},
        {"blank", {{0x20, 0x20}, {0x09, 0x09}}, {{0x00, 0x08}, {0x0A, 0x1F}, {0x21, top}}},
        {"punct", {{0x21, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0xFF}},
         {{0x00, 0x20}, {0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}, {0x100, top}}},
        {"space", {{0x09, 0x0D}, {0x20, 0x20}}, {{0x00, 0x08}, {0x0E, 0x1F}, {0x21, top}}},
        {"xdigit", {{'a', 'f'}, {'A', 'F'}, {'0', '9'}}, {{0x00, 0x2F}, {0x3A, 0x40}, {0x47, 0x60}, {0x67, top}}},
    };
    std::vector<std::string> subjects;
    for (int b = 0x80; b < 0x100; ++b) subjects.push_back(std::string(1, (char)b));  // invalid single bytes
    for (uint32_t v = 0; v < 0x3000; ++v) subjects.push_back(utf8(v));
    // These values lie above the dense run up to 0x2FFF but matter on their own: letters with case
    // mappings, such as the full-width A and a, and the values around and beyond the end of
    // Unicode. The rest is sampled in steps of 97 to keep the test short.
    for (uint32_t v : {0x212Au, 0x130u, 0x212Bu, 0x1E9Eu, 0xFF21u, 0xFF41u, 0x10400u, 0x10428u, 0x10FFFFu, 0x110000u,
                       0x7FFFFFFFu})
        subjects.push_back(utf8(v));
    for (uint32_t v = 0x3000; v < 0x110000; v += 97) subjects.push_back(utf8(v));
    for (const Name& n : names) {
        Class positive(0), negative(0);
        for (auto r : n.items) r.first == r.second ? positive.byte((u8)r.first) : positive.range(r.first, r.second);
        for (auto r : n.complement) negative.range(r.first, r.second);
        for (u32 flags : {0u, kCaseless}) {
            for (const std::string& s : subjects) {
                // The size is passed explicitly because the subject for U+0000 is a single zero
                // byte, which the strlen overload would see as empty.
                const u8* p = bytes(s.c_str());
                int yes = positive.test(p, (int)s.size(), flags), no = negative.test(p, (int)s.size(), flags);
                ASSERT_NE(yes > 0, no > 0) << n.name << " flags " << flags << " subject " << s;
                // One of the two results is 0, so the sum equals the subject size only if the
                // matching class took the complete character. A match that consumed just the lead
                // byte would fail here.
                ASSERT_EQ(yes + no, (int)s.size()) << n.name;  // the one that matches takes the character
            }
        }
    }
    // The examples everybody tries: "[[:^alpha:]]" and "[[:^alnum:]x]".
    Class notAlpha = Class(0).range(0x00, 0x40).range(0x5B, 0x60).range(0x7B, top);
    // Inverting the items one by one could not express this name: a lies outside A-Z, so an
    // inverted A-Z item would accept it. With the complement ranges, a (0x61) falls into the gap
    // between 0x60 and 0x7B and no item says yes.
    EXPECT_EQ(notAlpha.test("a"), 0);
    EXPECT_EQ(notAlpha.test("Z"), 0);
    EXPECT_EQ(notAlpha.test("1"), 1);
    Class notAlnumOrX = Class(0).range(0x00, 0x2F).range(0x3A, 0x40).range(0x5B, 0x60).range(0x7B, top).byte('x');
    EXPECT_EQ(notAlnumOrX.test("-"), 1);
    EXPECT_EQ(notAlnumOrX.test("x"), 1);
    EXPECT_EQ(notAlnumOrX.test("b"), 0);
}

TEST(ClassTest, InvertedItemsOfNegatedPosixNames) {
    // A name made of a single item needs no complement ranges; inverting that one item gives the
    // same answer. An inverted item still consumes the full character, two bytes for é.
    Class notDigit = Class(0).range('0', '9', -1);  // "[[:^digit:]]"
    EXPECT_EQ(notDigit.test("5"), 0);
    EXPECT_EQ(notDigit.test("a"), 1);
    EXPECT_EQ(notDigit.test("\xC3\xA9"), 2);
    Class notWord = Class(0).type('w', -1);  // "[[:^word:]]" answers like \W
    for (int b = 0; b < 128; ++b) {
        u8 c = (u8)b;
        EXPECT_EQ(notWord.test(&c, 1, 0) == 1, regexpTypeTest('W', c, 0)) << b;
    }
    EXPECT_EQ(notWord.test("\xC3\xA9"), 2);
    Class notBlank = Class(0).byte(' ', -1).add({RE_CHAR, '\t', 0, -1, nullptr});
    EXPECT_EQ(notBlank.test("x"), 1);
}

TEST(ClassTest, PropertyNegationAppliesExactlyOnce) {
    Class notBasic = Class(0).prop("P{InBasicLatin}");  // "[\P{InBasicLatin}]"
    EXPECT_EQ(notBasic.test("\xC3\xA9"), 2);
    EXPECT_EQ(notBasic.test("a"), 0);
    // The item refuses a because it is Basic Latin, and the negated header turns that into a
    // match. The two negations belong to different levels and each counts once, so the class
    // behaves like \p{InBasicLatin}.
    Class negatedNotBasic = Class(-1).prop("P{InBasicLatin}");  // "[^\P{InBasicLatin}]"
    EXPECT_EQ(negatedNotBasic.test("a"), 1);
    EXPECT_EQ(negatedNotBasic.test("\xC3\xA9"), 0);
    // Items are alternatives: \P{Lu} refuses A, but the byte item accepts it. B is refused by
    // both.
    Class notLu = Class(0).prop("P{Lu}").byte('A');
    EXPECT_EQ(notLu.test("a"), 1);
    EXPECT_EQ(notLu.test("A"), 1);
    EXPECT_EQ(notLu.test("B"), 0);
    Class notGreek = Class(-1).prop("P{Greek}");
    EXPECT_EQ(notGreek.test("\xCE\xB1"), 2);  // alpha
    EXPECT_EQ(notGreek.test("a"), 0);
    Class cjk = Class(0).prop("p{InCJKUnifiedIdeographs}");
    EXPECT_EQ(cjk.test("\xE4\xB8\x80"), 3);
    EXPECT_EQ(cjk.test("\xE3\x90\x80"), 0);  // U+3400 lies in Extension A
}

TEST(ClassTest, ExtendedCharacterItemConsumesTheMarksToo) {
    Class ext = Class(0).ext();
    EXPECT_EQ(ext.test("e\xCC\x81\xCC\x82"), 5);
    EXPECT_EQ(ext.test("\xCC\x81"), 0);
    // The order of the items decides the length. The byte item matches e first and ends the search
    // with one byte; the extended character would have taken three.
    Class byteFirst = Class(0).byte('e').ext();  // the first yes decides
    EXPECT_EQ(byteFirst.test("e\xCC\x81"), 1);
    Class negated = Class(-1).ext();
    EXPECT_EQ(negated.test("\xCC\x81"), 2);
    EXPECT_EQ(negated.test("e\xCC\x81"), 0);
}

TEST(ClassTest, KindsThatAreNoClassItemsGiveNoAnswer) {
    // Both items hold kinds that the class test does not evaluate. The inversion flag on the
    // string item must not turn a missing answer into a yes; in the negated class below, having no
    // yes is what makes a match.
    Class odd = Class(0).add({RE_ASSERT, '^', 0, 0, nullptr}).add({RE_STRING, 0, 2, -1, "ab"});
    EXPECT_EQ(odd.test("a"), 0);
    Class negatedOdd = Class(-1).add({RE_ANYBYTE, 0, 0, -1, nullptr});
    EXPECT_EQ(negatedOdd.test("a"), 1);
    Class header = Class(5).byte('a');  // a header that is neither 0 nor -1 never matches
    EXPECT_EQ(header.test("a"), 0);
    EXPECT_EQ(header.test("b"), 0);
}

TEST(ClassTest, CutOffSequencesAtTheSubjectEndAreSingleBytes) {
    GuardedBuffer buf(16);
    Class notA = Class(-1).byte('a');
    // A cut-off sequence is taken as the value of its first byte, so C3 alone passes \p{Any} with
    // length 1. A code-point item would refuse the same byte.
    Class anyCodePoint = Class(0).prop("p{Any}");
    const char* texts[] = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC3\xA9", "\xE2\x82\xAC"};
    const int lengths[] = {1, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        size_t n = std::strlen(texts[i]);
        const u8* p = buf.placeAtEnd(texts[i], n);
        EXPECT_EQ(notA.test(p, (int)n, 0), lengths[i]) << i;
        EXPECT_EQ(anyCodePoint.test(p, (int)n, 0), lengths[i]) << i;
    }
}

// No expected answers are computed here. The test relies on the guard page to fault on a read past
// the subject, on the length check inside Class::test, and on the bound below.
TEST(ClassTest, RandomClassesOnSubjectsAtAGuardPageConsumeWithinTheSubject) {
    std::mt19937 rng(3);
    GuardedBuffer buf(32);
    const char* escapes[] = {"pL", "P{Lu}", "p{InBasicLatin}", "P{Greek}", "p{Han}", "pM", "P{Any}"};
    const u8 types[] = {'.', 'w', 'W', 's', 'S', 'd', 'D'};
    for (int iter = 0; iter < 100000; ++iter) {
        Class cls(rng() % 3 == 0 ? -1 : 0);
        int items = 1 + (int)(rng() % 4);
        for (int i = 0; i < items; ++i) {
            int inv = rng() % 4 == 0 ? -1 : 0;
            switch (rng() % 6) {
                case 0: cls.byte((u8)rng(), inv); break;
                case 1: cls.type(types[rng() % 7], inv); break;
                case 2: {
                    int32_t lo = (int32_t)(rng() % 0x300), hi = lo + (int32_t)(rng() % 0x300);
                    cls.range(lo, hi, inv);
                    break;
                }
                case 3: cls.codePoint((int32_t)(rng() % 0x800)); break;
                case 4: cls.prop(escapes[rng() % 7]); break;
                default: cls.ext(); break;
            }
        }
        u8 subject[12];
        int n = 1 + (int)(rng() % 12);
        for (int i = 0; i < n; ++i) {
            // Plain random bytes would seldom form a mark. Mixing in CC and 81 makes U+0301
            // frequent, while loose lead and continuation bytes produce invalid and cut-off
            // sequences, also right at the guard page.
            int kind = (int)(rng() % 4);  // lead bytes, continuation bytes, marks and ASCII in the mix
            subject[i] = kind == 0 ? (u8)(0xC0 + rng() % 0x40) : kind == 1 ? (u8)(0x80 + rng() % 0x40)
                       : kind == 2 ? (u8)(rng() & 1 ? 0xCC : 0x81) : (u8)(rng() % 0x80);
        }
        const u8* p = buf.placeAtEnd(subject, (size_t)n);
        u32 flags = rng() & 1 ? kCaseless : 0;
        int length = cls.test(p, n, flags);
        ASSERT_LE(length, n);
    }
}

// ---- through compiled patterns ----

TEST(CharacterTestsInPatterns, TypesDotsAndInvalidBytes) {
    // The literal k and the class with the Kelvin sign are not symmetric. The literal is compared
    // byte by byte, so E2 84 AA cannot match it even caselessly, while the class member is a code
    // point and folds to k together with the subject.
    const chartest::PatternCase cases[] = {
        {"\\w", "", "\xC3\xA9", "none"},             // \w refuses both bytes of "é"
        {"\\W", "", "\xC3\xA9", "0+2"},              // \W takes them at once
        {".", "", "\xE2\x82\xAC", "0+3"},
        {"\\C", "", "\xFF", "0+1"},
        {".", "", "\xFF", "0+1"},
        {"[\\x80-\\xFF]", "", "\xFF", "0+1"},
        {"\\x{FF}", "", "\xFF", "none"},            // an invalid byte is no code point
        {"\\x{FF}", "", "\xC3\xBF", "0+2"},
        {"\\x{2F}", "", "\xC0\xAF", "none"},        // the overlong "/" is two invalid bytes
        {"..", "", "\xC0\xAF", "0+2"},
        {"[^a]", "", "\xC3\xA9", "0+2"},
        {"[^a]", "", "a", "none"},
        {"k", "i", "\xE2\x84\xAA", "none"},          // "k" is no match for the Kelvin sign
        {"k", "i", "K", "0+1"},
        {"[\xE2\x84\xAA]", "i", "k", "0+1"},         // a Kelvin-sign member matches "k", one byte
        {"[a-z]", "i", "Q", "0+1"},
        {"[\xC3\x80-\xC3\x9E]", "i", "\xC3\xA9", "0+2"},  // "[À-Þ]" caselessly takes "é"
        {"\\X", "", "e\xCC\x81\xCC\x82x", "0+5"},
        {"\\X", "", "\xCC\x81", "none"},
    };
    chartest::expectMatches(cases, sizeof cases / sizeof cases[0]);
}

TEST(CharacterTestsInPatterns, MultiByteMembersMatchByCodePoint) {
    // The string literals are split before the a because a hexadecimal escape takes as many hex
    // digits as follow; written together, A9 and a would become one escape.
    const chartest::PatternCase cases[] = {
        {"[\xC3\xA9]", "", "\xC3\xA9", "0+2"},          // "[é]"
        {"[\xC3\xA9" "a]", "", "\xC3\xA9", "0+2"},         // "[éa]"
        {"[\xC3\xA9]", "i", "\xC3\x89", "0+2"},         // "[é]" caselessly takes "É"
        {"[\xC3\xA9" "a]", "i", "\xC3\x89", "0+2"},
        {"[\xC3\xA9]", "", "\xE9", "none"},              // never a lone byte E9
        {"[\xC3\xA9" "a]", "", "\xE9", "none"},
        {"[\\xE9]", "", "\xE9", "0+1"},                 // a byte escape keeps byte semantics
        {"[\\xE9a]", "", "\xC3\xA9", "none"},
        {"[a]", "", "a", "0+1"},
        {"[\xE2\x82\xAC]", "", "x\xE2\x82\xAC", "1+3"},
    };
    chartest::expectMatches(cases, sizeof cases / sizeof cases[0]);
}

TEST(CharacterTestsInPatterns, NegatedPosixNamesMatchExactlyWhatTheNameDoesNot) {
    // The POSIX name space covers 0x09 to 0x0D and the blank, so its negation refuses the vertical
    // tab 0x0B. The type \s does not include that byte, so the two must not be treated as equal.
    const chartest::PatternCase cases[] = {
        {"[[:^alpha:]]", "", "a", "none"},   {"[[:^alpha:]]", "", "Z", "none"},   {"[[:^alpha:]]", "", "1", "0+1"},
        {"[[:^alpha:]]", "i", "a", "none"},  {"[[:^alpha:]]", "", "\xC3\xA9", "0+2"},
        {"[[:^alnum:]x]", "", "-", "0+1"},   {"[[:^alnum:]x]", "", "x", "0+1"},   {"[[:^alnum:]x]", "", "b", "none"},
        {"[[:^digit:]]", "", "5", "none"},   {"[[:^digit:]]", "", "a", "0+1"},
        {"[[:^word:]]", "", "a", "none"},    {"[[:^word:]]", "", "-", "0+1"},     {"[[:^word:]]", "", "\xC3\xA9", "0+2"},
        {"[[:^space:]]", "", " ", "none"},   {"[[:^space:]]", "", "\x0B", "none"}, {"[[:^space:]]", "", "x", "0+1"},
        {"[[:^xdigit:]]", "i", "F", "none"}, {"[[:^xdigit:]]", "i", "g", "0+1"},
    };
    chartest::expectMatches(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
