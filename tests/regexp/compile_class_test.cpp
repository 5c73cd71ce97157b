// Bracket classes as compiled, and what the compiled items accept when the
// matcher's class evaluation runs them: negated POSIX names, members written
// in UTF-8, property negation inside classes, ranges and their undoing.
#include <gtest/gtest.h>

#include <string>

#include "regexp/chartest.h"
#include "regexp/compile_support.h"

namespace {

using namespace zun;
using zuntest::compiler::Compiled;

// Encodes in the shortest form and expects v to be at most 0x7FFFFFFF, well past the end of
// Unicode. That largest value takes six bytes: five continuation bytes BF use up 30 bits, and the
// remaining 1 gives the lead byte FC | 1 = FD.
std::string utf8(uint32_t v) {
    if (v < 0x80) return std::string(1, char(v));
    const int n = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
    static const uint8_t marks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    std::string out(size_t(n), '\0');
    for (int i = n - 1; i > 0; --i, v >>= 6) out[size_t(i)] = char(0x80 | (v & 0x3F));
    out[0] = char(marks[n] | v);
    return out;
}

// Bytes the single element of a compiled one-element pattern (a class, or the
// node a class was reduced to) consumes at the start of subject; 0 when it
// does not match.
class Element {
public:
    Element(const char* pattern, const char* options = "") {
        zuntest::compiler::compileInto(c_, pattern, options);
        // The flags come from the compiled state, so test runs the element under the same options
        // the pattern was compiled with. Check ok before calling test, since it reads the compiled
        // nodes.
        flags_ = c_.state()->flags;
    }
    bool ok() { return c_.status == zunStsOk; }
    std::string program() { return zuntest::compiler::programText(c_); }
    int test(const std::string& subject) {
        const u8* p = reinterpret_cast<const u8*>(subject.data());
        const int remaining = int(subject.size());
        // This has to stay a reference into the compiled array. The class evaluation reads the
        // items that follow the header, and a copy of the header alone would have none behind it.
        // The subject needs at least one byte, because the byte and type cases look at p[0]
        // directly.
        const RegExpNode& n = c_.nodes()[0];
        switch (n.opcode) {
            case RE_CLASS: {
                int length = 0;
                return regexpClassTest(&n, p, remaining, flags_, &length) ? length : 0;
            }
            case RE_CHAR: return regexpByteEqual(p[0], u8(n.arg1), flags_) ? 1 : 0;
            case RE_CTYPE:
                // A type tests the first byte but consumes the full character, so a class reduced
                // to \W still takes both bytes of é. A reduced byte item takes exactly one.
                return regexpTypeTest(u8(n.arg1), p[0], flags_) ? regexpTypeLength(p, remaining) : 0;
            default: ADD_FAILURE() << "unexpected element " << program(); return 0;
        }
    }

private:
    Compiled c_;
    u32 flags_ = 0;
};

// In the program text, CLASS shows the negation (0 or -1) and the number of items that follow, and
// a trailing ~ marks an item that is inverted on its own.
struct ClassCase {
    const char* pattern;
    const char* program;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClassCase. It makes a failing case show its pattern.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << "\"" << c.pattern << "\""; }

class CompiledClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(CompiledClass, HasExpectedItems) {
    Element e(GetParam().pattern);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.program(), GetParam().program);
}

// A class shrinks to its only item when that is a plain byte or type and the class is not negated;
// a single range or code point keeps its header. A "]" right after the opening is a member and can
// even begin a range, as in "[]-a]". After a finished range "-" is literal, so "[a-z-9]" has three
// items. An octal escape ends after \012, which leaves the 3 of "[\\0123]" as a member.
const ClassCase classCases[] = {
    {"[]a]", "CLASS(0,2) CHAR(]) CHAR(a)"},
    {"[^]a]", "CLASS(-1,2) CHAR(]) CHAR(a)"},
    {"[^-a]", "CLASS(-1,2) CHAR(-) CHAR(a)"},
    {"[a-]", "CLASS(0,2) CHAR(a) CHAR(-)"},
    {"[-a]", "CLASS(0,2) CHAR(-) CHAR(a)"},
    {"[]-a]", "CLASS(0,1) RANGE(0x5D,0x61)"},
    {"[a-z-9]", "CLASS(0,3) RANGE(0x61,0x7A) CHAR(-) CHAR(9)"},
    {"[!--]", "CLASS(0,1) RANGE(0x21,0x2D)"},
    {"[--a]", "CLASS(0,1) RANGE(0x2D,0x61)"},
    {"[[:alpha:]0-9]", "CLASS(0,3) RANGE(0x61,0x7A) RANGE(0x41,0x5A) RANGE(0x30,0x39)"},
    {"[[:blank:][:space:]]", "CLASS(0,4) CHAR(0x20) CHAR(0x09) RANGE(0x9,0xD) CHAR(0x20)"},
    {"[[:punct:]]", "CLASS(0,4) RANGE(0x21,0x2F) RANGE(0x3A,0x40) RANGE(0x5B,0x60) RANGE(0x7B,0xFF)"},
    {"[[.ascii.][=cntrl=]]", "CLASS(0,2) RANGE(0x0,0x7F) RANGE(0x0,0x1F)"},
    {"[[:^digit:]]", "CLASS(0,1) RANGE(0x30,0x39)~"},
    {"[[:^word:]x]", "CLASS(0,2) CTYPE(w)~ CHAR(x)"},
    // Several items: the complement's ranges over every decodable value.
    {"[[:^alpha:]]", "CLASS(0,3) RANGE(0x0,0x40) RANGE(0x5B,0x60) RANGE(0x7B,0x7FFFFFFF)"},
    {"[[:^alnum:]x]",
     "CLASS(0,5) RANGE(0x0,0x2F) RANGE(0x3A,0x40) RANGE(0x5B,0x60) RANGE(0x7B,0x7FFFFFFF) CHAR(x)"},
    {"[[:^punct:]]", "CLASS(0,5) RANGE(0x0,0x20) RANGE(0x30,0x39) RANGE(0x41,0x5A) RANGE(0x61,0x7A) RANGE(0x100,0x7FFFFFFF)"},
    {"[[:]", "CLASS(0,2) CHAR([) CHAR(:)"},
    {"[[:^]", "CLASS(0,3) CHAR([) CHAR(:) CHAR(^)"},
    {"[[:a]", "CLASS(0,3) CHAR([) CHAR(:) CHAR(a)"},
    {"[[a]", "CLASS(0,2) CHAR([) CHAR(a)"},
    {"[\\d-z]", "CLASS(0,3) CTYPE(d) CHAR(-) CHAR(z)"},
    {"[a-\\d]", "CLASS(0,3) CHAR(a) CHAR(-) CTYPE(d)"},
    {"[a-\\pL]", "CLASS(0,3) CHAR(a) CHAR(-) CATEGORY(0x80,0)"},
    {"[a-[:digit:]]", "CLASS(0,3) CHAR(a) CHAR(-) RANGE(0x30,0x39)"},
    {"[a-\\Q\\E]", "CLASS(0,2) CHAR(a) CHAR(-)"},
    {"[^a]", "CLASS(-1,1) CHAR(a)"},
    {"[^\\d]", "CLASS(-1,1) CTYPE(d)"},
    {"[\\b\\]]", "CLASS(0,2) CHAR(0x08) CHAR(])"},
    {"[\\8]", "CHAR(8)"},
    {"[\\8\\9]", "CLASS(0,2) CHAR(8) CHAR(9)"},
    {"[\\0123]", "CLASS(0,2) CHAR(0x0A) CHAR(3)"},
    {"[\\x41\\x{41}\\x]", "CLASS(0,3) CHAR(A) CODEPOINT(0x41) CHAR(0x00)"},
    {"[\\cA\\y]", "CLASS(0,2) CHAR(0x01) CHAR(y)"},
    {"[\\Qa]\\E]", "CLASS(0,2) CHAR(a) CHAR(])"},
    {"[\\Qa-z\\E]", "CLASS(0,3) CHAR(a) CHAR(-) CHAR(z)"},
    {"[a-z\\Q\\E]", "CLASS(0,1) RANGE(0x61,0x7A)"},
    {"[ a#]", "CLASS(0,3) CHAR(0x20) CHAR(a) CHAR(#)"},
    {"[\xE2\x82\xAC]", "CLASS(0,1) CODEPOINT(0x20AC)"},
    {"[\xC3\xA0-\xC3\xA9]", "CLASS(0,1) RANGE(0xE0,0xE9)"},
    {"[\xC3]", "CHAR(0xC3)"},
    // One item: a byte or a type stands alone; "[[:^word:]]" alone is \W.
    {"[a]", "CHAR(a)"},
    {"[\\d]", "CTYPE(d)"},
    {"[\\b]", "CHAR(0x08)"},
    {"[\\1]", "CHAR(0x01)"},
    {"[[:word:]]", "CTYPE(w)"},
    {"[[:^word:]]", "CTYPE(W)"},
    {"[[:digit:]]", "CLASS(0,1) RANGE(0x30,0x39)"},
    {"[\\x{41}]", "CLASS(0,1) CODEPOINT(0x41)"},
    // A range left open at "]" keeps its low end and the "-".
    {"[a-\\E]", "CLASS(0,2) CHAR(a) CHAR(-)"},
    // Only members written as characters begin a range.
    {"[[:blank:]-z]", "CLASS(0,4) CHAR(0x20) CHAR(0x09) CHAR(-) CHAR(z)"},
    {"[\\x{100}-\\d]", "CLASS(0,3) CODEPOINT(0x100) CHAR(-) CTYPE(d)"},
    {"[\xE2\x82\xAC-\\w]", "CLASS(0,3) CODEPOINT(0x20AC) CHAR(-) CTYPE(w)"},
    {"[\\0-\\0-a]", "CLASS(0,3) RANGE(0x0,0x0) CHAR(-) CHAR(a)"},
};
INSTANTIATE_TEST_SUITE_P(All, CompiledClass, ::testing::ValuesIn(classCases));

// Subjects around every boundary a name can have: all bytes as single
// (possibly invalid) characters, and characters of every length.
std::vector<std::string> sampleSubjects() {
    std::vector<std::string> s;
    for (int b = 0; b < 256; ++b) s.push_back(std::string(1, char(b)));
    // The list covers each side of the change from three to four bytes (0xFFFF and 0x10000),
    // letters with case mappings such as U+212A and U+03A3, and two values beyond Unicode, which
    // the complement ranges have to accept as well.
    const uint32_t cps[] = {0x80,   0xC0,    0xC9,    0xDF,     0xE9,     0xFF,      0x100,     0x178,  0x212A,
                            0x130,  0x3A3,   0x4E00,  0xFFFF,   0x10000,  0x10FFFF,  0x110000,  0x7FFFFFFF};
    for (uint32_t v : cps) s.push_back(utf8(v));
    return s;
}

TEST(NegatedPosixName, AcceptsExactlyWhatTheNameRefuses) {
    const char* names[] = {"ascii", "alpha", "alnum", "blank", "cntrl", "digit", "graph",
                           "lower", "punct", "print", "space", "upper", "word",  "xdigit"};
    const auto subjects = sampleSubjects();
    for (const char* options : {"", "i"}) {
        for (const char* name : names) {
            // Beside another item, so neither is reduced to a single node.
            std::string plain = std::string("[[:") + name + ":]\\x{10FFFE}]";
            // The extra member U+10FFFE is none of the sample subjects, so it keeps the class
            // unreduced without deciding an answer. If it were added to the samples, both classes
            // would accept it and the comparison below would fail.
            std::string negated = std::string("[[:^") + name + ":]\\x{10FFFE}]";
            Element yes(plain.c_str(), options), no(negated.c_str(), options);
            ASSERT_TRUE(yes.ok() && no.ok()) << name;
            for (const std::string& s : subjects) {
                const bool inName = yes.test(s) > 0;
                const int taken = no.test(s);
                EXPECT_NE(inName, taken > 0) << name << " /" << options << " subject " << zuntest::compiler::hex(uint8_t(s[0]))
                                             << " length " << s.size();
            }
        }
    }
}

TEST(NegatedPosixName, WorksAloneAndMixed) {
    Element notAlpha("[[:^alpha:]]");
    EXPECT_EQ(notAlpha.test("a"), 0);
    EXPECT_EQ(notAlpha.test("Z"), 0);
    EXPECT_EQ(notAlpha.test("1"), 1);
    EXPECT_EQ(notAlpha.test("\xE2\x82\xAC"), 3);
    Element mixed("[[:^alnum:]x]");
    EXPECT_EQ(mixed.test("-"), 1);
    EXPECT_EQ(mixed.test("x"), 1);
    EXPECT_EQ(mixed.test("b"), 0);
    // Caselessly a belongs to the name upper, so the negated name has to refuse it. The complement
    // must therefore be folded in the same way as the name itself.
    Element notAlphaCaseless("[[:^upper:]x]", "i");
    EXPECT_EQ(notAlphaCaseless.test("a"), 0);
    EXPECT_EQ(notAlphaCaseless.test("1"), 1);
}

TEST(NegatedPosixName, WordAloneMatchesWhatNonWordMatches) {
    Element notWord("[[:^word:]]");
    EXPECT_EQ(notWord.test("a"), 0);
    EXPECT_EQ(notWord.test("_"), 0);
    EXPECT_EQ(notWord.test("-"), 1);
    EXPECT_EQ(notWord.test("\xC3\xA9"), 2);
    // The item refuses word characters and the class negates that again, so the result accepts a
    // and refuses the hyphen, the opposite of the class above.
    Element negatedClass("[^[:^word:]]");
    EXPECT_EQ(negatedClass.test("a"), 1);
    EXPECT_EQ(negatedClass.test("-"), 0);
}

TEST(Utf8Member, AValueBelow0x100WrittenInUtf8MatchesTheCharacter) {
    Element e("[\xC3\xA9]"), ea("[\xC3\xA9" "a]"), caseless("[\xC3\xA9]", "i");
    EXPECT_EQ(e.test("\xC3\xA9"), 2);
    EXPECT_EQ(ea.test("\xC3\xA9"), 2);
    EXPECT_EQ(ea.test("a"), 1);
    EXPECT_EQ(caseless.test("\xC3\x89"), 2);  // É
    EXPECT_EQ(e.test("\xC3\x89"), 0);
    EXPECT_EQ(e.test("\xE9"), 0);  // a lone byte 0xE9 is no character
    // Only the start of the subject is tested. E9 asks for continuation bytes and a is none, so E9
    // stands as a lone invalid byte there, and the a behind it cannot rescue the match.
    EXPECT_EQ(ea.test("\xE9" "a"), 0);
    // Byte members keep byte semantics.
    Element byteEscape("[\\xE9x]");
    EXPECT_EQ(byteEscape.test("\xE9"), 1);
    EXPECT_EQ(byteEscape.test("\xC3\xA9"), 0);
    Element range("[\xC3\xA0-\xC3\xAF]");
    EXPECT_EQ(range.test("\xC3\xA9"), 2);
    EXPECT_EQ(range.test("\xE9"), 1);  // ranges compare a single byte as a byte
}

TEST(PropertyMember, NegationAppliesOnce) {
    Element notLatin("[\\P{InBasicLatin}]"), negatedClass("[^\\P{InBasicLatin}]");
    EXPECT_EQ(notLatin.test("\xC3\xA9"), 2);
    EXPECT_EQ(notLatin.test("a"), 0);
    EXPECT_EQ(negatedClass.test("a"), 1);
    EXPECT_EQ(negatedClass.test("\xC3\xA9"), 0);
    // Without braces \P takes a single letter, so this is "not a letter" followed by the separate
    // member x. That member lets x through although it is a letter, while b satisfies neither
    // item.
    Element notLetter("[\\PLx]");
    EXPECT_EQ(notLetter.test("1"), 1);
    EXPECT_EQ(notLetter.test("x"), 1);
    EXPECT_EQ(notLetter.test("b"), 0);
    Element notGreek("[\\P{Greek}]"), greek("[\\p{Greek}]");
    EXPECT_EQ(notGreek.test("\xCE\xB1"), 0);
    EXPECT_EQ(greek.test("\xCE\xB1"), 2);
    EXPECT_EQ(notGreek.test("a"), 1);
}

}  // namespace
