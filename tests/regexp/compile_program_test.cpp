// Programs the compiler emits: node sequences with their operands and the
// search hints, for every construct and rewrite.
#include <gtest/gtest.h>

#include "regexp/compile_support.h"

namespace {

using zuntest::compiler::Compiled;

// A row of the tables below: what to compile and what must come out of it. The test renders the
// compiled nodes with programText and compares the text as a whole, so the order of the nodes, the
// operands shown and the single space between nodes all count. A pattern that compiles to nothing,
// such as "\Q\E", has the program text "".
struct ProgramCase {
    const char* pattern;
    const char* options;
    // Shows only the operands that nodeText picks for an opcode. Flags kept in arg3 of a STRING
    // node do not appear here, which is why they have a test of their own further down.
    const char* program;
    // Index of a node in the program, counted from 0, or a negative value. "a*b" compiles to
    // CHAR(a) REPEAT CHAR(b) and expects 2, the node of the b that no match can do without. "ab?"
    // expects -1 although its a must be there, because its last literal may be missing. Rows with
    // a bar at the top level expect -2; a bar inside a group, as in "(a|b)", gives -1.
    int requiredLiteral;
    // The tables use three values. Rows with 1 have a program that begins with a CHAR or STRING
    // that must be present, as "abc+" does; rows with 2 are top-level alternatives that are all
    // plain runs, as in "cat|dog|bird"; the others have 0. A leading "(?i)" gives 0, since
    // SET_OPTS is then the first node, while the option string "i" leaves "abc" at 1.
    int searchMode;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ProgramCase. Without it a failing row would be reported as a dump of the struct's bytes. The
// expected values are left out because the failed comparisons print them anyway.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << "\"" << c.pattern << "\" /" << c.options; }

// Holds no state; it only carries the row type. The instances are registered as
// Literals/CompiledProgram and Groups/CompiledProgram, so they do not collide with the plain TEST
// cases below that use CompiledProgram as their suite name.
class CompiledProgram : public ::testing::TestWithParam<ProgramCase> {};

// Runs once for each row. The program and both hints are checked with EXPECT, so a failing row
// shows them together. That helps when a rewrite adds or drops a node, because the literal's index
// then moves along with the program text.
TEST_P(CompiledProgram, HasExpectedNodesAndHints) {
    const ProgramCase& p = GetParam();
    Compiled c;
    zuntest::compiler::compileInto(c, p.pattern, p.options);
    // Ends the test here when the compiler refuses the pattern, with the offset in the message, so
    // that no program is rendered from a block that holds none.
    ASSERT_EQ(c.status, zunStsOk) << "offset " << c.errorOffset;
    EXPECT_EQ(zuntest::compiler::programText(c), p.program);
    EXPECT_EQ(c.state()->requiredLiteral, p.requiredLiteral);
    EXPECT_EQ(c.state()->searchMode, p.searchMode);
}

// Literal runs, quantifier splitting and the hints that depend on them.
const ProgramCase literalCases[] = {
    {"abc", "", "STRING(abc)", 0, 1},
    {"abc+", "", "STRING(ab) CHAR(c) REPEAT(1,U)", 1, 1},
    {"abc*", "", "STRING(ab) CHAR(c) REPEAT(0,U)", -1, 1},
    {"ab?", "", "CHAR(a) CHAR(b) REPEAT(0,1)", -1, 1},
    {"a*b", "", "CHAR(a) REPEAT(0,U) CHAR(b)", 2, 0},
    {"a*?b", "", "CHAR(a) LAZY(0,U) CHAR(b)", 2, 0},
    {"a+?", "", "CHAR(a) LAZY(1,U)", 0, 1},
    {"x\\d+y", "", "CHAR(x) CTYPE(d) REPEAT(1,U) CHAR(y)", 3, 1},
    {"a{x}", "", "STRING(a{x})", 0, 1},
    {"a{,3}", "", "CHAR(a) REPEAT(0,3)", -1, 0},
    {"a{}", "", "CHAR(a) REPEAT(0,0)", -1, 0},
    {"a{2,}", "", "CHAR(a) REPEAT(2,U)", 0, 1},
    {"a{,}", "", "CHAR(a) REPEAT(0,U)", -1, 0},
    {"a{3}b{1,2}", "", "CHAR(a) REPEAT(3,3) CHAR(b) REPEAT(1,2)", 2, 1},
    {"a{65535}", "", "CHAR(a) REPEAT(65535,65535)", 0, 1},
    {"a{1,2", "", "STRING(a{1,2)", 0, 1},
    {"a{ 1}", "", "STRING(a{ 1})", 0, 1},
    {"]}", "", "STRING(]})", 0, 1},
    {"", "", "", -1, 0},
    // Escapes: bytes, code points, back-references, types, assertions.
    {"\\a\\e\\f\\n\\r\\t\\v", "", "CHAR(0x07) CHAR(0x1B) CHAR(0x0C) CHAR(0x0A) CHAR(0x0D) CHAR(0x09) CHAR(0x0B)", 6, 1},
    {"\\cA\\c[\\cz\\c?", "", "CHAR(0x01) CHAR(0x1B) CHAR(0x1A) CHAR(0x7F)", 3, 1},
    {"\\x41\\x\\x4142", "", "CHAR(A) CHAR(0x00) CHAR(A) STRING(42)", 3, 1},
    {"\\x{41}", "", "CODEPOINT(0x41)", -1, 0},
    {"\\x{}\\x{FFFFFFFF}", "", "CODEPOINT(0x0) CODEPOINT(0xFFFFFFFF)", -1, 0},
    {"\\0\\012\\0123", "", "CHAR(0x00) CHAR(0x0A) CHAR(0x0A) CHAR(3)", 3, 1},
    {"\\12", "", "CHAR(0x0A)", 0, 1},
    {"\\18", "", "CHAR(0x01) CHAR(8)", 1, 1},
    {"\\1234", "", "CHAR(S) CHAR(4)", 1, 1},
    {"(a)\\1", "", "CAPTURE(1,1,1) CHAR(a) GROUP_END(1,0x0,0) BACKREF(1)", -1, 0},
    {"\\2(a)(b)", "",
     "BACKREF(2) CAPTURE(1,1,1) CHAR(a) GROUP_END(1,0x0,0) CAPTURE(2,1,2) CHAR(b) GROUP_END(2,0x0,0)", -1, 0},
    {"\\d\\D\\s\\S\\w\\W", "", "CTYPE(d) CTYPE(D) CTYPE(s) CTYPE(S) CTYPE(w) CTYPE(W)", -1, 0},
    {"\\b\\B\\A\\Z\\z\\G^$", "", "ASSERT(b) ASSERT(B) ASSERT(A) ASSERT(Z) ASSERT(z) ASSERT(G) ASSERT(^) ASSERT($)", -1, 0},
    {"\\C\\X", "", "ANYBYTE EXTCHAR", -1, 0},
    {"\\.ab", "", "STRING(.ab)", 0, 1},
    {"a\\Eb", "", "CHAR(a) CHAR(b)", 1, 1},
    {"\\Qa.b\\E+", "", "STRING(a.) CHAR(b) REPEAT(1,U)", 1, 1},
    {"\\Qab\\E+", "", "CHAR(a) CHAR(b) REPEAT(1,U)", 1, 1},
    {"\\Qa*", "", "STRING(a*)", 0, 1},
    {"\\Q\\E", "", "", -1, 0},
    {"^*\\b+", "", "ASSERT(^) REPEAT(0,U) ASSERT(b) REPEAT(1,U)", -1, 0},
    // Dot and type elements merge into counted repeats.
    {"\\d\\d", "", "CTYPE(d) REPEAT(2,2)", -1, 0},
    {"\\d\\d\\d", "", "CTYPE(d) REPEAT(3,3)", -1, 0},
    {"\\d+\\d", "", "CTYPE(d) REPEAT(2,U)", -1, 0},
    {"\\d\\d+?", "", "CTYPE(d) CTYPE(d) LAZY(1,U)", -1, 0},
    {"\\d\\d*", "", "CTYPE(d) REPEAT(1,U)", -1, 0},
    {"\\d+?\\d", "", "CTYPE(d) LAZY(2,U)", -1, 0},
    {"\\d+?\\d*", "", "CTYPE(d) LAZY(1,U) CTYPE(d) REPEAT(0,U)", -1, 0},
    {"\\d*\\d?", "", "CTYPE(d) REPEAT(0,U)", -1, 0},
    {"\\d*\\d+", "", "CTYPE(d) REPEAT(1,U)", -1, 0},
    {"\\d\\w", "", "CTYPE(d) CTYPE(w)", -1, 0},
    {"..+", "", "CTYPE(.) REPEAT(2,U)", -1, 0},
    {"[a\\d]\\d", "", "CLASS(0,2) CHAR(a) CTYPE(d) CTYPE(d)", -1, 0},
    {"[a\\d]*\\d", "", "CLASS(0,2) CHAR(a) CTYPE(d) REPEAT(0,U) CTYPE(d)", -1, 0},
    {"b[a\\d](?:xy)\\d", "", "CHAR(b) CLASS(0,2) CHAR(a) CTYPE(d) STRING(xy) CTYPE(d)", -1, 1},
    {"(?:b[a\\d])\\d", "", "CHAR(b) CLASS(0,2) CHAR(a) CTYPE(d) CTYPE(d)", -1, 1},
    // Leading "match anything".
    {".*", "", "ASSERT(0x80) CTYPE(.) REPEAT(0,U)", -1, 0},
    {".+a", "", "ASSERT(0x80) CTYPE(.) REPEAT(1,U) CHAR(a)", 3, 0},
    {".*?", "", "CTYPE(.) LAZY(0,U)", -1, 0},
    {"(?:.*)", "", "ASSERT(0x80) GROUP(1,2) CTYPE(.) REPEAT(0,U) GROUP_END(1,0x0,1)", -1, 0},
    {"(?:.+)x", "", "ASSERT(0x80) GROUP(1,2) CTYPE(.) REPEAT(1,U) GROUP_END(1,0x0,1) CHAR(x)", 5, 0},
    // Top-level alternation.
    {"cat|dog|bird", "", "STRING(cat) ALT_END(0,0x0) STRING(dog) ALT_END(0,0x0) STRING(bird)", -2, 2},
    {"ab|cd", "", "STRING(ab) ALT_END(0,0x0) STRING(cd)", -2, 2},
    {"ab|cd|", "", "STRING(ab) ALT_END(0,0x0) STRING(cd) ALT_END(0,0x0)", -2, 0},
    {"a|b+c", "", "CHAR(a) ALT_END(0,0x0) CHAR(b) REPEAT(1,U) CHAR(c)", -2, 0},
    {"a|", "", "CHAR(a) ALT_END(0,0x0)", -2, 0},
};
// Each row becomes a test named by its index: row 0, "abc", is
// Literals/CompiledProgram.HasExpectedNodesAndHints/0. A row put in the middle renumbers the ones
// after it, which matters to anyone who filters by test name.
INSTANTIATE_TEST_SUITE_P(Literals, CompiledProgram, ::testing::ValuesIn(literalCases));

// Groups: slots, body lengths, removal, closing marks, look-around, options.
const ProgramCase groupCases[] = {
    {"(ab)c", "", "CAPTURE(1,1,1) STRING(ab) GROUP_END(1,0x0,0) CHAR(c)", 3, 0},
    {"a(b|c)", "", "CHAR(a) CAPTURE(1,3,1) CHAR(b) ALT_END(1,0x0) CHAR(c) GROUP_END(1,0x0,0)", -1, 0},
    {"(a)|b", "", "CAPTURE(1,1,1) CHAR(a) GROUP_END(1,0x0,0) ALT_END(0,0x0) CHAR(b)", -2, 0},
    {"(a|b)", "", "CAPTURE(1,3,1) CHAR(a) ALT_END(1,0x0) CHAR(b) GROUP_END(1,0x0,0)", -1, 0},
    {"((a)|(b))", "",
     "CAPTURE(1,7,1) CAPTURE(2,1,2) CHAR(a) GROUP_END(2,0x0,0) ALT_END(1,0x0) CAPTURE(3,1,3) CHAR(b) "
     "GROUP_END(3,0x0,0) GROUP_END(1,0x0,0)", -1, 0},
    {"(?:a)", "", "CHAR(a)", -1, 1},
    {"(?:a)*", "", "CHAR(a) REPEAT(0,U)", -1, 0},
    {"(?:ab)c", "", "STRING(ab) CHAR(c)", 1, 1},
    {"(?:a*b)", "", "CHAR(a) REPEAT(0,U) CHAR(b)", -1, 0},
    {"(?:ab)+", "", "GROUP(1,1) STRING(ab) GROUP_END(1,0x0,0) REPEAT(1,U)", -1, 0},
    {"(?:a|b)", "", "GROUP(1,3) CHAR(a) ALT_END(1,0x0) CHAR(b) GROUP_END(1,0x0,0)", -1, 0},
    {"(?:a*)", "", "GROUP(1,2) CHAR(a) REPEAT(0,U) GROUP_END(1,0x0,1)", -1, 0},
    {"(?:)", "", "GROUP(1,0) GROUP_END(1,0x0,0)", -1, 0},
    {"(?:ab)(c)", "", "STRING(ab) CAPTURE(1,1,1) CHAR(c) GROUP_END(1,0x0,0)", -1, 1},
    {"(a*)", "", "CAPTURE(1,2,1) CHAR(a) REPEAT(0,U) GROUP_END(1,0x0,1)", -1, 0},
    {"(a*)*", "", "CAPTURE(1,2,1) CHAR(a) REPEAT(0,U) GROUP_END(1,0x0,-1) REPEAT(0,U)", -1, 0},
    {"(a*?)", "", "CAPTURE(1,2,1) CHAR(a) LAZY(0,U) GROUP_END(1,0x0,0)", -1, 0},
    {"(\\d+)", "", "CAPTURE(1,2,1) CTYPE(d) REPEAT(1,U) GROUP_END(1,0x0,1)", -1, 0},
    {"(?>a+)b", "", "ONCE(-1,2) CHAR(a) REPEAT(1,U) GROUP_END(-1,0x0,0) CHAR(b)", 4, 0},
    {"(?=a)*b", "", "CHAR(b)", 0, 1},
    {"(?=a)+b", "", "LOOKAHEAD(-1,1) CHAR(a) GROUP_END(-1,0x0,0) CHAR(b)", 3, 0},
    {"(?!a){2}b", "", "NLOOKAHEAD(-1,1) CHAR(a) GROUP_END(-1,0x0,0) CHAR(b)", 3, 0},
    {"x(?<!a)?y", "", "CHAR(x) CHAR(y)", 1, 1},
    // A quantifier separated from an absorbed one only by ignorable text merges
    // into it: the look-around holds once when either minimum is above 0.
    {"x(?=b)* +", "x", "CHAR(x) LOOKAHEAD(-1,1) CHAR(b) GROUP_END(-1,0x8,0)", -1, 1},
    {"(?=b)*(?#c){2}y", "", "LOOKAHEAD(-1,1) CHAR(b) GROUP_END(-1,0x0,0) CHAR(y)", 3, 0},
    {"x(?=b)*(?#c)?y", "", "CHAR(x) CHAR(y)", 1, 1},
    {"x(?=b)+\\E*y", "", "CHAR(x) LOOKAHEAD(-1,1) CHAR(b) GROUP_END(-1,0x0,0) CHAR(y)", 4, 1},
    {"(?<=ab|cd)", "", "LOOKBEHIND(-1,3,2) STRING(ab) ALT_END(-1,0x0) STRING(cd) GROUP_END(-1,0x0,0)", -1, 0},
    {"(?<=a(bc){2})", "",
     "LOOKBEHIND(-1,5,5) CHAR(a) CAPTURE(2,1,1) STRING(bc) GROUP_END(2,0x0,0) REPEAT(2,2) GROUP_END(-1,0x0,0)", -1, 0},
    {"(?<=a|b)x", "", "LOOKBEHIND(-1,3,1) CHAR(a) ALT_END(-1,0x0) CHAR(b) GROUP_END(-1,0x0,0) CHAR(x)", 5, 0},
    {"(?<=a{2})x", "", "LOOKBEHIND(-1,2,2) CHAR(a) REPEAT(2,2) GROUP_END(-1,0x0,0) CHAR(x)", 4, 0},
    {"(?<!\\d{3}[ab]\\w)", "",
     "NLOOKBEHIND(-1,6,5) CTYPE(d) REPEAT(3,3) CLASS(0,2) CHAR(a) CHAR(b) CTYPE(w) GROUP_END(-1,0x0,0)", -1, 0},
    {"(?<=x(?<=a)y)z", "",
     "LOOKBEHIND(-1,5,2) CHAR(x) LOOKBEHIND(-2,1,1) CHAR(a) GROUP_END(-2,0x0,0) CHAR(y) GROUP_END(-1,0x0,0) CHAR(z)", 7, 0},
    {"(?<=(?=\\C)b)", "", "LOOKBEHIND(-1,4,1) LOOKAHEAD(-2,1) ANYBYTE GROUP_END(-2,0x0,0) CHAR(b) GROUP_END(-1,0x0,0)", -1, 0},
    // A quantifier of a look-behind's element counts that element only; {0} none.
    {"(?<=a{0}b)", "", "LOOKBEHIND(-1,3,1) CHAR(a) REPEAT(0,0) CHAR(b) GROUP_END(-1,0x0,0)", -1, 0},
    {"(?<=a\\b{2})", "", "LOOKBEHIND(-1,3,1) CHAR(a) ASSERT(b) REPEAT(2,2) GROUP_END(-1,0x0,0)", -1, 0},
    {"(?<=(?:ab){0}c)", "",
     "LOOKBEHIND(-1,5,1) GROUP(2,1) STRING(ab) GROUP_END(2,0x0,0) REPEAT(0,0) CHAR(c) GROUP_END(-1,0x0,0)", -1, 0},
    // Conditionals.
    {"(a)(?(1)b|c)", "",
     "CAPTURE(1,1,1) CHAR(a) GROUP_END(1,0x0,0) COND(2,4) BACKREF(1) CHAR(b) ALT_END(2,0x0) CHAR(c) GROUP_END(2,0x0,0)", -1, 0},
    {"(?(?=a)b|c)", "",
     "COND(1,6) LOOKAHEAD(-2,1) CHAR(a) GROUP_END(-2,0x0,0) CHAR(b) ALT_END(1,0x0) CHAR(c) GROUP_END(1,0x0,0)", -1, 0},
    {"(?(?<!a)b)", "", "COND(1,4) NLOOKBEHIND(-2,1,1) CHAR(a) GROUP_END(-2,0x0,0) CHAR(b) GROUP_END(1,0x0,0)", -1, 0},
    {"(?(7)a)", "", "COND(1,2) BACKREF(7) CHAR(a) GROUP_END(1,0x0,0)", -1, 0},
    {"(?(012)a)", "", "COND(1,2) BACKREF(12) CHAR(a) GROUP_END(1,0x0,0)", -1, 0},
    // Options.
    {"(?i)abc", "", "SET_OPTS(0x4) STRING(abc)", 1, 0},
    {"(?i:a)b", "", "GROUP_OPTS(1,1,0x4) CHAR(a) GROUP_END(1,0x0,0) CHAR(b)", 3, 0},
    {"a(?i)b|c", "", "CHAR(a) SET_OPTS(0x4) CHAR(b) ALT_END(0,0x4) CHAR(c)", -2, 0},
    {"(a(?i)b|c)d", "",
     "CAPTURE(1,5,1) CHAR(a) SET_OPTS(0x4) CHAR(b) ALT_END(1,0x4) CHAR(c) GROUP_END(1,0x0,0) CHAR(d)", 7, 0},
    {"(?i-s:a)", "s", "GROUP_OPTS(1,1,0x4) CHAR(a) GROUP_END(1,0x1,0)", -1, 0},
    {"(?-i)a", "i", "SET_OPTS(0x0) CHAR(a)", 1, 0},
    {"(?ms-i)a", "gi", "SET_OPTS(0x13) CHAR(a)", 1, 0},
    {"(?x) a b", "", "CHAR(a) CHAR(b)", 1, 1},
    {"(?-x) a", "x", "STRING( a)", 0, 1},
    {"(?ix) a", "", "SET_OPTS(0xC) CHAR(a)", 1, 0},
    {"(?:(?x)a b)c d", "", "CHAR(a) CHAR(b) STRING(c d)", 2, 1},
    {"a(?#comment)b(?)c", "", "CHAR(a) CHAR(b) CHAR(c)", 2, 1},
    {"abc", "i", "STRING(abc)", 0, 1},
    // Extended mode: white space and comments end runs but not a quantifier's element.
    {"a #comment\nb", "x", "CHAR(a) CHAR(b)", 1, 1},
    {"ab cd", "x", "STRING(ab) STRING(cd)", 1, 1},
    {"a\\ b\\#", "x", "CHAR(a) STRING( b) CHAR(#)", 2, 1},
    {"a* +", "x", "CHAR(a) REPEAT(1,U)", -1, 1},
    {"a*(?#c)+", "", "CHAR(a) REPEAT(1,U)", -1, 1},
    {"ab +", "x", "CHAR(a) CHAR(b) REPEAT(1,U)", 1, 1},
    {"ab(?#c)+", "", "CHAR(a) CHAR(b) REPEAT(1,U)", 1, 1},
    {"\\d\\d +", "x", "CTYPE(d) REPEAT(2,U)", -1, 0},
    {"(?:ab) +", "x", "GROUP(1,1) STRING(ab) GROUP_END(1,0x8,0) REPEAT(1,U)", -1, 0},
    {"(?:ab)(?#c)+", "", "GROUP(1,1) STRING(ab) GROUP_END(1,0x0,0) REPEAT(1,U)", -1, 0},
    {"(?:ab)\\E(?)+", "", "GROUP(1,1) STRING(ab) GROUP_END(1,0x0,0) REPEAT(1,U)", -1, 0},
    {"\\d\\E\\d", "", "CTYPE(d) REPEAT(2,2)", -1, 0},
    {"[ a]#]", "x", "CLASS(0,2) CHAR(0x20) CHAR(a)", -1, 0},
    {"\\Qa b\\E", "x", "STRING(a b)", 0, 1},
    {"a{2 }", "x", "STRING(a{2) CHAR(})", 1, 1},
};
// The prefix has to differ from the one used for the literal rows, because both instantiate the
// same suite and the prefix is what keeps the test names apart.
INSTANTIATE_TEST_SUITE_P(Groups, CompiledProgram, ::testing::ValuesIn(groupCases));

// The two kept groups show the numbering: "(?:c|d)" gets 1 although three parenthesised items come
// before it, and the look-ahead gets the next serial, written as -2. GROUP and its GROUP_END must
// carry the same number, since that number pairs them.
TEST(CompiledProgram, SlotsPairGroupNodesAndGroupCountsAreGivenBack) {
    // Removed groups, comments and option settings give their serial back.
    Compiled c;
    // "(?:ab)" dissolves into STRING(ab), the comment leaves no node and "(?i)" becomes SET_OPTS.
    // Had one of them kept its serial, the group after them would be numbered 2 or more.
    zuntest::compiler::compileInto(c, "(?:ab)(?#x)(?i)(?:c|d)(?=e)", "");
    ASSERT_EQ(c.status, zunStsOk);
    // The 0x4 in ALT_END and in both GROUP_END nodes is the caseless setting made by "(?i)" before
    // the groups, which is still in force where each of them ends.
    EXPECT_EQ(zuntest::compiler::programText(c),
              "STRING(ab) SET_OPTS(0x4) GROUP(1,3) CHAR(c) ALT_END(1,0x4) CHAR(d) GROUP_END(1,0x4,0) "
              "LOOKAHEAD(-2,1) CHAR(e) GROUP_END(-2,0x4,0)");
}

// Needs a two-digit group number in a condition. The number has to be read as decimal 12, not as a
// 1 followed by a 2 and not as octal.
TEST(CompiledProgram, TwelveGroupsAreReachableFromACondition) {
    Compiled c;
    zuntest::compiler::compileInto(c, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(?(12)a|b)", "");
    ASSERT_EQ(c.status, zunStsOk);
    // Twelve groups and the whole match, which counts as capture 0.
    EXPECT_EQ(c.state()->captureCount, 13);
    const zun::RegExpNode* n = c.nodes();
    // Each "(a)" takes three nodes, CAPTURE, CHAR and GROUP_END, so twelve of them fill the
    // indexes 0 to 35 and the conditional opens at 36. Its test is the node right after it, at 37.
    EXPECT_EQ(n[36].opcode, zun::RE_COND);
    EXPECT_EQ(n[37].opcode, zun::RE_BACKREF);
    EXPECT_EQ(n[37].arg1, 12);
}

// Looks at the operand that the rendered text leaves out: a literal carries the options that hold
// at its place, here one set inline and one from the option string.
TEST(CompiledProgram, TopLevelLiteralsCarryTheFlagsInForce) {
    Compiled c;
    zuntest::compiler::compileInto(c, "(?i)abc", "m");
    ASSERT_EQ(c.status, zunStsOk);
    // Node 0 is SET_OPTS, so the run "abc" is node 1. The assertion stops the test before the next
    // line reads the flags of some other node.
    ASSERT_EQ(c.state()->requiredLiteral, 1);
    EXPECT_EQ(c.nodes()[1].arg3, int(zun::RE_FLAG_CASELESS | zun::RE_FLAG_MULTILINE));
    EXPECT_EQ(c.state()->flags, zun::RE_FLAG_MULTILINE);  // inline options never change it
}

// 999 is the largest number of groups used here, once side by side and once nested. The two halves
// strain different things: the serial number of the last group, and the depth of open groups.
TEST(CompiledProgram, NineHundredNinetyNineGroupsCompile) {
    std::string pattern;
    // The bar is needed: a plain "(?:a)" would be dissolved into its content and give its serial
    // back, so the count would never grow.
    for (int i = 0; i < 999; ++i) pattern += "(?:a|b)";
    Compiled c;
    zuntest::compiler::compileInto(c, pattern.c_str(), "");
    ASSERT_EQ(c.status, zunStsOk);
    // The last node is the GROUP_END of the last group, and its first operand is that group's
    // serial. Since no group was removed, it equals the number of groups.
    EXPECT_EQ(c.nodes()[c.length() - 1].arg1, 999);

    std::string nested = std::string(999, '(') + "a" + std::string(999, ')');
    Compiled d;
    zuntest::compiler::compileInto(d, nested.c_str(), "");
    ASSERT_EQ(d.status, zunStsOk);
    // The 999 captures and the whole match.
    EXPECT_EQ(d.state()->captureCount, 1000);
    // 999 CAPTURE nodes, one CHAR and 999 GROUP_END nodes make 1999. A nested capture therefore
    // costs exactly two nodes.
    EXPECT_EQ(d.length(), 999 * 2 + 1);
}

}  // namespace
