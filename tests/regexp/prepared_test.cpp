// What zunsRegExpInit prepares for the search (start filters of both subject
// formats, the program facts, the record count) must be exactly what a search
// would work out per call, and searches using it must answer as searches that
// ignore it. Random patterns lean on the shapes the start filter reads: a
// first element behind options and groups, classes, property classes,
// literals, caseless letters and top-level alternatives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "regexp/match_support.h"
#include "regexp/prepared.h"
#include "regexp/start_filter.h"

namespace {

using zuntest::Compiled;
using zuntest::searchUsing;

std::string randomPattern(std::mt19937& rng) {
    static const char* const leads[] = {"",      "(?i)", "(",    "(?:",  "((",     "(?s)(", "(?>", "(?=a)",
                                        "^",     "\\b",  "(?m)^", "x*",  "(?:a|", "\\A",  "(?i:", "(?<=a)"};
    static const char* const firsts[] = {"a",        "ab",       "[ab]",      "[^a]",       "\\w",      "\\d+",
                                         "\\s",      "[0-9]+",   "\\p{L}",    "[\\p{Greek}x]", ".",     "\\x{E9}",
                                         "\xC3\xA9", "\xA9",     "[a\xC3\xA9]", "A",        "\\C",      "\\X",
                                         "[a-z]{2}", "b+?",      "a{0,2}",    "(a)\\1",    "\\W",      "[[:digit:]]"};
    static const char* const rests[] = {"", "b", "\\1", "a*", "$", "(?=b)", "\\b", "c|d", ")", "))", "x|y"};
    std::string p = leads[rng() % 16];
    p += firsts[rng() % 24];
    p += rests[rng() % 11];
    if (rng() % 3 == 0) p += ")";
    if (rng() % 4 == 0) p += std::string("|") + firsts[rng() % 24];
    return p;
}

std::string randomSubject(std::mt19937& rng, int most) {
    static const char* const pieces[] = {"a", "b", "ab", "A", "x", "1", "22", " ", "\n", "\xC3\xA9", "\xA9",
                                         "\xCE\xB1", "e\xCC\x81", "y", "zz"};
    std::string s;
    const int n = int(rng() % uint32_t(most + 1));
    for (int i = 0; i < n; ++i) s += pieces[rng() % 15];
    return s;
}

void expectSameFilter(const zun::RegExpStartFilter& a, zun::RegExpStartFilter b, const std::string& what) {
    // The per-call filter asks some classes lazily; ask them all, as the
    // preparation does.
    if (b.pendingClass)
        for (int c = 0; c < 0x80; ++c)
            if (b.member[c] == 2) zun::regexpFilterResolve(&b, uint8_t(c));
    ASSERT_EQ(a.kind, b.kind) << what;
    ASSERT_EQ(a.leadRepeat, b.leadRepeat) << what;
    ASSERT_EQ(a.flags, b.flags) << what;
    if (a.kind == zun::RE_FILTER_NONE || a.kind == zun::RE_FILTER_LINE_START) return;
    for (int c = 0; c < 256; ++c) ASSERT_EQ(a.member[c], b.member[c]) << what << " byte " << c;
    ASSERT_EQ(a.literalLength, b.literalLength) << what;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(a.literal), size_t(a.literalLength)),
              std::string(reinterpret_cast<const char*>(b.literal), size_t(b.literalLength)))
        << what;
    ASSERT_EQ(a.pendingClass, b.pendingClass) << what;
    if (a.kind != zun::RE_FILTER_BYTES) return;
    ASSERT_EQ(a.doubled, b.doubled) << what;
    ASSERT_EQ(a.secondLength, b.secondLength) << what;
    for (int k = 0; k < a.secondLength; ++k) ASSERT_EQ(a.second[k], b.second[k]) << what;
    ASSERT_EQ(a.listLength, b.listLength) << what;
    for (int k = 0; k < a.listLength; ++k) ASSERT_EQ(a.list[k], b.list[k]) << what;
    if (a.pendingClass) return;  // the nibble tables are not used then
    ASSERT_EQ(a.highMembers, b.highMembers) << what;
    for (int k = 0; k < 16; ++k) ASSERT_EQ(a.lowNibble[k], b.lowNibble[k]) << what;
}

void expectSameBarrier(const zun::RegExpBarrierFacts& a, const ZunRegExpState* state, const std::string& what) {
    zun::RegExpBarrierFacts b;
    zun::regexpStateBarrier(state, &b);
    ASSERT_EQ(a.usable, b.usable) << what;
    if (!a.usable) return;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(a.literal), size_t(a.literalLength)),
              std::string(reinterpret_cast<const char*>(b.literal), size_t(b.literalLength)))
        << what;
    ASSERT_EQ(a.minimum, b.minimum) << what;
    ASSERT_EQ(a.prefixNodes, b.prefixNodes) << what;
    ASSERT_EQ(a.classUnits, b.classUnits) << what;
    for (int c = 0; c < 256; ++c) ASSERT_EQ(a.consumes[c], b.consumes[c]) << what << " byte " << c;
}

// Every prepared class is a single-byte class of the program whose facts a
// search would work out alike, once per node and flags.
void expectClassesAsPerCall(const zun::RegExpPreparedClasses& classes, const ZunRegExpState* state,
                            const std::string& what) {
    const zun::RegExpNode* nodes = zun::regexpNodes(state);
    ASSERT_GE(classes.count, 0) << what;
    ASSERT_LE(classes.count, zun::RE_PREPARED_CLASSES) << what;
    for (int k = 0; k < classes.count; ++k) {
        const zun::RegExpClassFacts& a = classes.entry[k];
        ASSERT_GE(a.node, 0) << what;
        ASSERT_LT(a.node, state->programLength) << what;
        ASSERT_EQ(nodes[a.node].opcode, zun::RE_CLASS) << what;
        for (int j = 0; j < k; ++j)
            ASSERT_FALSE(classes.entry[j].node == a.node && classes.entry[j].flags == a.flags) << what;
        zun::RegExpClassFacts b;
        zun::regexpComputeClassFacts(nodes, state->programLength, a.node, a.flags, &b);
        ASSERT_EQ(a.singleByte, 1) << what;
        ASSERT_EQ(b.singleByte, 1) << what;
        ASSERT_EQ(a.continuationRefusesMembers, b.continuationRefusesMembers) << what << " class " << a.node;
        for (int c = 0; c < 16; ++c) ASSERT_EQ(a.set.bits[c], b.set.bits[c]) << what << " class " << a.node;
        ASSERT_EQ(a.rowsUsable, 0) << what;
    }
}

// Which classes are prepared, and with which flags: the single-byte ones, in
// program order, under the flags in force where they stand.
TEST(PreparedSearchData, SingleByteClassesArePreparedWithTheirFlags) {
    struct Case {
        const char* pattern;
        const char* options;
        int count;
        uint32_t firstFlags;  // of the first entry
    };
    static const Case cases[] = {
        {"[0-9]+", "", 1, 0},
        {"[0-9]+", "m", 1, zun::RE_FLAG_MULTILINE},
        {"[ab](?i)[cd]", "", 2, 0},
        {"(?i)[a-z]+", "", 0, 0},            // a caseless range folds code points
        {"(?i)[ab]+", "", 1, zun::RE_FLAG_CASELESS},
        {"[^a]", "", 0, 0},                  // negated: high bytes too
        {"[\\w.]+@[a-z]+", "", 2, 0},
        {"[\\x{E9}a]", "", 0, 0},            // a member above ASCII
        {"x[ab]y|[cd]z", "", 2, 0},
        {"[ab][cd][ef][gh][ij][kl][mn][op][qr][st]", "", zun::RE_PREPARED_CLASSES, 0},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        const zun::RegExpPrepared* p = zun::regexpPrepared(re.state());
        const std::string what = std::string("pattern \"") + c.pattern + "\"";
        EXPECT_EQ(p->classes.count, c.count) << what;
        if (c.count > 0) EXPECT_EQ(p->classes.entry[0].flags, c.firstFlags) << what;
        expectClassesAsPerCall(p->classes, re.state(), what);
    }
    // The flags of the second class of "[ab](?i)[cd]" are the caseless ones.
    Compiled re("[ab](?i)[cd]");
    EXPECT_EQ(zun::regexpPrepared(re.state())->classes.entry[1].flags, uint32_t(zun::RE_FLAG_CASELESS));
}

// The preparation tells which programs have a leading run for the run
// automaton, so that searches of the others skip its analysis.
TEST(PreparedSearchData, RunAutomatonIsMarkedWhereASearchFindsOne) {
    struct Case {
        const char* pattern;
        int run;
    };
    static const Case cases[] = {
        {"[A-Z][a-z]+ [A-Z][a-z]+", 1}, {"\\w\\d", 1},  {"\\bx\\d+y", 1}, {"ab", 0},
        {"[0-9]+", 0},                  {"x|[a-z]\\d", 0}, {"(a)b", 0},       {"", 0},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        const ZunRegExpState* state = re.state();
        zun::RegExpMatchContext ctx{};
        ctx.flags = state->flags;
        ctx.nodes = zun::regexpNodes(state);
        ctx.programLength = state->programLength;
        zun::RegExpRunAutomaton run;
        zun::regexpRunAutomaton(&ctx, &run, 0);
        EXPECT_EQ(run.usable, c.run) << c.pattern;
        EXPECT_EQ(zun::regexpPrepared(state)->runAutomaton, c.run) << c.pattern;
    }
}

TEST(PreparedSearchData, EqualsWhatASearchWorksOutPerCall) {
    std::mt19937 rng(2024);
    static const char* const options[] = {"", "i", "m", "s", "g", "gi", "x"};
    int prepared = 0;
    int kinds[4] = {0, 0, 0, 0};
    int runs = 0;  // programs with a leading run for the run automaton
    for (int iteration = 0; iteration < 4000; ++iteration) {
        const std::string pattern = randomPattern(rng);
        const char* opts = options[rng() % 7];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        ++prepared;
        const ZunRegExpState* state = re.state();
        const zun::RegExpPrepared* p = zun::regexpPrepared(state);
        const zun::RegExpNode* nodes = zun::regexpNodes(state);
        const std::string what = "pattern \"" + pattern + "\" options \"" + opts + "\"";
        ASSERT_EQ(p->mark, zun::RE_PREPARED_MARK) << what;
        ASSERT_EQ(p->groupSlots, zun::regexpGroupSlots(nodes, state->programLength)) << what;
        const zun::RegExpProgramFacts facts = zun::regexpProgramFacts(nodes, state->programLength, state->flags);
        ASSERT_EQ(p->cutAllowed, facts.cutAllowed) << what;
        ASSERT_EQ(p->anchorMode, facts.anchorMode) << what;
        ASSERT_EQ(p->firstAlternativeEnd, facts.firstAlternativeEnd) << what;
        expectSameBarrier(p->barrier, state, what);
        expectClassesAsPerCall(p->classes, state, what);
        {
            zun::RegExpMatchContext ctx{};
            ctx.nodes = nodes;
            ctx.programLength = state->programLength;
            ASSERT_EQ(p->firstSeparator, zun::regexpTopSeparator(&ctx, 0)) << what;
            ctx.flags = state->flags;
            zun::RegExpRunAutomaton run;
            zun::regexpRunAutomaton(&ctx, &run, 0);
            ASSERT_EQ(p->runAutomaton, run.usable) << what;
            runs += p->runAutomaton;
        }
        for (int format = 0; format < 2; ++format) {
            zun::RegExpMatchContext ctx{};
            ctx.end = state->programLength;
            ctx.flags = state->flags;
            ctx.captureCount = state->captureCount;
            ctx.utf8Subject = format;
            ctx.nodes = nodes;
            ctx.programLength = state->programLength;
            ctx.shortcuts = zun::RE_SHORTCUTS_ALL;
            zun::RegExpStartFilter perCall;
            zun::regexpStartFilter(&ctx, &perCall);
            expectSameFilter(p->filter[format], perCall, what + " format " + std::to_string(format));
            ++kinds[p->filter[format].kind];
        }
    }
    EXPECT_GT(prepared, 1200);
    EXPECT_GT(runs, 3);
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(kinds[kind], 50) << "filter kind " << kind;
}

// Searches with the prepared data and searches that work everything out per
// call give the same statuses and records, at small limits too (where the
// answers without the driver must step aside), and neither changes a byte of
// the state.
TEST(PreparedSearchData, SearchesAgreeWithPerCallWorkAndLeaveTheStateAsItWas) {
    std::mt19937 rng(99);
    static const char* const options[] = {"", "g", "i", "gi", "m", "s"};
    static const int limits[] = {10000, 10000, 10000, 0, 4, 8, 12, 24, 40, 60};
    int aborted = 0;
    int matched = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        const std::string pattern = randomPattern(rng);
        const char* opts = options[rng() % 6];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        for (int s = 0; s < 6; ++s) {
            const std::string subject = randomSubject(rng, s < 4 ? 8 : 60);
            const int format = int(rng() % 2);
            const int limit = limits[rng() % 10];
            const int capacity = 1 + int(rng() % 6);
            const int includeWhole = int(rng() % 2);
            zunsRegExpSetFormat(format, re.state());
            zunsRegExpSetMatchLimit(limit, re.state());
            const std::vector<uint8_t> before = re.bytes();
            const auto usual = searchUsing(re.state(), subject, capacity, zun::RE_SHORTCUTS_ALL, includeWhole);
            const auto perCall = searchUsing(re.state(), subject, capacity,
                                             zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUT_PREPARED, includeWhole);
            ASSERT_EQ(usual, perCall) << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format
                                      << " limit " << limit << " subject \"" << subject << "\"";
            ASSERT_TRUE(re.bytes() == before) << "pattern \"" << pattern << "\" subject \"" << subject << "\"";
            aborted += usual.status == zunStsMatchLimitExceeded;
            matched += usual.status >= 0 && !usual.records.empty();
        }
    }
    // Both outcomes the shortcuts must not disturb were reached often.
    EXPECT_GT(aborted, 500);
    EXPECT_GT(matched, 1200);
}

// Every kind of search, the ones that stop with zunStsMatchLimitExceeded
// among them, leaves the whole block byte for byte as it was.
TEST(PreparedSearchData, NoSearchOrReplacementChangesAByteOfTheState) {
    struct Case {
        const char* pattern;
        const char* options;
        int limit;
        const char* subject;
        ZunStatus status;
    };
    const Case cases[] = {
        {"Holmes", "", 10000, "Sherlock Holmes and Holmes", zunStsOk},
        {"[0-9]+", "g", 10000, "a1b22c333", zunStsOk},
        {"([a-z]+)(\\d+)-\\2x", "g", 10000, "ab12-12x cd3-3x", zunStsOk},
        {"(?<=a)b(?=c)|(?<!x)d", "g", 10000, "abc xd yd", zunStsOk},
        {"(a|b|ab)*c", "", 40, "ababababababababababababc", zunStsMatchLimitExceeded},
        {"(?:(a)|b)*[cd]", "g", 40, "abababababababababababc", zunStsMatchLimitExceeded},
        {"(\\w)\\1", "", 2, "xyzzy", zunStsMatchLimitExceeded},
        {"(?>a+)b|(a)(?(1)c|d)", "g", 10000, "aab ac ad", zunStsOk},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        zunsRegExpSetMatchLimit(c.limit, re.state());
        for (int format = 0; format < 2; ++format) {
            zunsRegExpSetFormat(format, re.state());
            const std::vector<uint8_t> before = re.bytes();
            const auto* src = reinterpret_cast<const uint8_t*>(c.subject);
            const int len = int(std::strlen(c.subject));
            ZunRegExpFind records[16];
            int n = 16;
            EXPECT_EQ(zunsRegExpFind_8u(src, len, re.state(), records, &n), c.status) << c.pattern;
            EXPECT_TRUE(re.bytes() == before) << c.pattern << " search, format " << format;

            uint8_t formatBlock[64];
            auto* rs = reinterpret_cast<ZunRegExpReplaceState*>(formatBlock);
            ASSERT_EQ(zunsRegExpReplaceInit(reinterpret_cast<const uint8_t*>("<$1>"), rs), zunStsOk);
            uint8_t out[128];
            int srcLen = len, dstLen = int(sizeof out);
            n = 16;
            EXPECT_EQ(zunsRegExpReplace_8u(src, &srcLen, out, &dstLen, records, &n, re.state(), rs), c.status)
                << c.pattern;
            EXPECT_TRUE(re.bytes() == before) << c.pattern << " replacement, format " << format;
        }
    }
}

// A block that is no compiled state, and states whose compilation failed,
// keep the answers they had: -189 for the first; for the others, whatever
// the plain engine says of the program left behind, without any byte of the
// block changing.
TEST(PreparedSearchData, ForeignAndFailedStatesKeepTheirStatuses) {
    std::vector<uint8_t> foreign(48056, 0x5A);
    ZunRegExpFind records[4];
    int n = 4;
    EXPECT_EQ(zunsRegExpFind_8u(reinterpret_cast<const uint8_t*>("abc"), 3,
                                reinterpret_cast<ZunRegExpState*>(foreign.data()), records, &n),
              zunStsBadRegExpState);
    EXPECT_EQ(n, 4);

    const char* const failing[] = {"a**", "(a", "ab[", "x(?<=a+)y", "(a)(b)\\9"};
    for (const char* pattern : failing) {
        Compiled re(pattern);
        ASSERT_LT(re.status(), 0) << pattern;
        for (int format = 0; format < 2; ++format) {
            zunsRegExpSetFormat(format, re.state());
            const std::vector<uint8_t> before = re.bytes();
            const auto usual = searchUsing(re.state(), "xaby", 4, zun::RE_SHORTCUTS_ALL);
            const auto plain = searchUsing(re.state(), "xaby", 4, zun::RE_SHORTCUTS_NONE);
            EXPECT_EQ(usual, plain) << pattern;
            EXPECT_TRUE(re.bytes() == before) << pattern;
        }
    }
}

}  // namespace

// The line literal holds the program's literal and exactly the formats and
// match limits for which the first occurrence is the answer, told here from
// the program and not from the function that fills it.
TEST(PreparedSearchData, LineLiteralHoldsTheLiteralAndWhereItAnswers) {
    struct Case {
        const char* pattern;
        const char* options;
        const char* literal;  // nullptr: no line literal
        uint32_t formats;  // bit f: the first occurrence answers in subject format f
    };
    const Case cases[] = {
        {"Holmes", "", "Holmes", 3},        {"H", "", "H", 3},          {"\xA9", "", "\xA9", 1},
        {"\xA9x", "", "\xA9x", 1},          {"\xC3\xA9", "", "\xC3\xA9", 3}, {"Holmes", "g", nullptr, 0},
        {"Holmes", "i", nullptr, 0},        {"H", "gi", nullptr, 0},    {"Hol+mes", "", nullptr, 0},
        {"(Holmes)", "", nullptr, 0},       {"a|b", "", nullptr, 0},    {"(?:Holmes)", "m", "Holmes", 3},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        const ZunRegExpState* state = re.state();
        const zun::RegExpLineFacts& line = zun::regexpPrepared(state)->lineFacts;
        const std::string what = std::string("pattern \"") + c.pattern + "\" options \"" + c.options + "\"";
        if (!c.literal) {
            EXPECT_EQ(line.length, 0) << what;
            EXPECT_EQ(line.literalAbove[0], INT32_MAX) << what;
            EXPECT_EQ(line.literalAbove[1], INT32_MAX) << what;
            continue;
        }
        ASSERT_EQ(line.length, int(std::strlen(c.literal))) << what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(state) + line.offset, size_t(line.length)), c.literal)
            << what;
        const int32_t units = zun::regexpFirstAttemptUnits(zun::regexpNodes(state), state->programLength);
        for (int format = 0; format < 2; ++format) {
            if (!(c.formats >> format & 1)) {
                EXPECT_EQ(line.literalAbove[format], INT32_MAX) << what << " format " << format;
                continue;
            }
            for (int32_t limit = 4 * units - 9; limit <= 4 * units + 9; ++limit)
                EXPECT_EQ(limit > line.literalAbove[format], limit / 4 >= units)
                    << what << " format " << format << " limit " << limit;
        }
    }
}

// The front of start filter and barrier is left to programs without a
// literal answer, literal hints or anchor, and to searches that are not
// global, at the limits that allow the literal's answer too.
TEST(PreparedSearchData, LineFrontIsLeftToUnhintedUnanchoredPrograms) {
    struct Case {
        const char* pattern;
        const char* options;
        bool front;
    };
    const Case cases[] = {
        {"\\b\\w+ly\\b", "", true}, {"[0-9]+", "", true},     {"[0-9]+", "g", false}, {"Holmes", "", false},
        {"^[0-9]+", "", false},       {"\\A\\w", "", false},   {"Holmes|Watson", "", false},
        {"\\w+Holmes", "", false},
    };
    for (const Case& c : cases) {
        Compiled re(c.pattern, c.options);
        ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
        const ZunRegExpState* state = re.state();
        const zun::RegExpLineFacts& line = zun::regexpPrepared(state)->lineFacts;
        const std::string what = std::string("pattern \"") + c.pattern + "\" options \"" + c.options + "\"";
        ASSERT_EQ(line.frontAbove != INT32_MAX, c.front) << what;
        if (!c.front) continue;
        const int32_t units = zun::regexpFirstAttemptUnits(zun::regexpNodes(state), state->programLength);
        for (int32_t limit = 4 * units - 9; limit <= 4 * units + 9; ++limit)
            EXPECT_EQ(limit > line.frontAbove, limit / 4 >= units) << what << " limit " << limit;
    }
}

// The export's one-literal answer equals the search that works everything
// out per call, and the export of a state whose prepared data is not there,
// for every format, match limits around the least one, lines shorter and
// longer than a word of candidates and literals that may occur inside a
// character.
TEST(PreparedSearchData, ExportLineLiteralAnswersAsThePerCallSearch) {
    std::mt19937 rng(7);
    static const char* const literals[] = {"Holmes", "H", "\xA9", "\xA9" "a", "\xC3\xA9", "ab", "aab", "zz", "a\nb"};
    static const char* const options[] = {"", "", "g", "m"};
    static const char* const pieces[] = {"a", "b", "ab", "H", "Holmes", "Holme", "\xC3\xA9", "\xA9", "\n", "zz", " "};
    int found = 0;
    for (const char* literal : literals) {
        for (const char* opts : options) {
            Compiled re(literal, opts);
            ASSERT_EQ(re.status(), zunStsOk) << literal;
            const int32_t units = zun::regexpFirstAttemptUnits(zun::regexpNodes(re.state()), re.state()->programLength);
            const int limits[] = {10000, 4 * units, 4 * units - 1, 4 * units - 4, 0};
            for (int s = 0; s < 200; ++s) {
                std::string subject;
                const int pieceCount = int(rng() % (s % 2 ? 40u : 8u));
                for (int i = 0; i < pieceCount; ++i) subject += pieces[rng() % 11];
                const int format = int(rng() % 2);
                const int limit = limits[rng() % 5];
                const int capacity = 1 + int(rng() % 3);
                zunsRegExpSetFormat(format, re.state());
                zunsRegExpSetMatchLimit(limit, re.state());
                const std::string what = std::string("literal \"") + literal + "\" options \"" + opts + "\" format " +
                                         std::to_string(format) + " limit " + std::to_string(limit) +
                                         " subject \"" + subject + "\"";
                const auto perCall =
                    searchUsing(re.state(), subject, capacity, zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUT_PREPARED);
                ASSERT_EQ(zuntest::searchExport(re.state(), subject, capacity), perCall) << what;
                // Without the prepared mark the export works it all out per call.
                auto* prepared = reinterpret_cast<zun::RegExpPrepared*>(re.state()->prepared);
                prepared->mark = 0;
                const auto unprepared = zuntest::searchExport(re.state(), subject, capacity);
                prepared->mark = zun::RE_PREPARED_MARK;
                ASSERT_EQ(unprepared, perCall) << what << " (unprepared)";
                found += perCall.status == zunStsOk && !perCall.records.empty();
            }
        }
    }
    EXPECT_GT(found, 1000);
}

// Every program through the export, whose line facts pick the literal's
// answer, the front of start filter and barrier, or the pass: the same
// answers as the search that works everything out per call.
TEST(PreparedSearchData, ExportAnswersAsThePerCallSearchForAnyProgram) {
    std::mt19937 rng(11);
    static const char* const options[] = {"", "g", "i", "m"};
    static const int limits[] = {10000, 10000, 0, 8, 24, 40};
    int fronts = 0;
    int aborted = 0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        const std::string pattern = randomPattern(rng);
        const char* opts = options[rng() % 4];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        fronts += zun::regexpPrepared(re.state())->lineFacts.frontAbove != INT32_MAX;
        for (int s = 0; s < 6; ++s) {
            const std::string subject = randomSubject(rng, s < 4 ? 8 : 150);
            const int format = int(rng() % 2);
            const int limit = limits[rng() % 6];
            const int capacity = 1 + int(rng() % 4);
            zunsRegExpSetFormat(format, re.state());
            zunsRegExpSetMatchLimit(limit, re.state());
            const auto perCall =
                searchUsing(re.state(), subject, capacity, zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUT_PREPARED);
            ASSERT_EQ(zuntest::searchExport(re.state(), subject, capacity), perCall)
                << "pattern \"" << pattern << "\" options \"" << opts << "\" format " << format << " limit " << limit
                << " subject \"" << subject << "\"";
            aborted += perCall.status == zunStsMatchLimitExceeded;
        }
    }
    EXPECT_GT(fronts, 200);
    EXPECT_GT(aborted, 100);
}
