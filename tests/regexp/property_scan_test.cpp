// The start scans of a leading property test, code point or multi-byte
// class: the vector scan against the one-character reference on random
// UTF-8 and invalid subjects (every length to 300, 16 alignments, the end at
// a guard page), and the run check (property-run) with the scan, alone and
// with every shortcut against the plain engine, also at small limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "regexp/match_support.h"
#include "regexp/prepared.h"
#include "regexp/property_run.h"
#include "regexp/property_start.h"
#include "regexp/shortcuts.h"
#include "unicode/utf8.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;

// Leading tests of every kind the property start takes: Cyrillic ranges, two
// Cyrillic leads, properties whose leads are many, a lone continuation byte
// that passes as a character of its own (U+00B5 alone), the Kelvin sign's
// caseless fold, negated classes, a code point, a type beside a property.
const char* const kLeads[] = {
    "[\xD0\x90-\xD0\xAF]",                  // А-Я: one lead
    "[\xD0\xB0-\xD1\x8F]",                  // а-я: two leads
    "\\p{Lu}", "\\p{Ll}", "\\P{L}", "\\p{L}",
    "[^\xD0\xB0-\xD1\x8F]",                 // everything but а-я, lone bytes too
    "[\\x{B5}\xD0\xAF]",                     // µ or Я
    "[\\x80-\\xBF\xD0\xAF]",                 // any lone continuation byte passes, or Я
    "(?i)[j-l]",                            // the Kelvin sign folds into it
    "(?i)[\xD0\xB0-\xD1\x8F]",              // caseless а-я takes А-Я too
    "\\x{E9}", "(?i)\\x{C9}", "[\\p{Lu}\\d]", "[\xC3\x80-\xC3\x9E\xD0\x81]",
    "[\\x{100}-\\x{7FF}]",                  // every two-byte lead
    "[\\x{80}-\\x{10FFFF}]",
};

// Pieces of subjects: Cyrillic words, Latin letters, lone leads and
// continuation bytes, a lead at the end of a piece, three- to six-byte
// sequences, overlong forms, the Kelvin sign, µ, 0xFF.
const char* const kPieces[] = {
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Привет
    "\xD0\xAF",                                          // Я
    "\xD0\xAF\xD1\x8F", "\xD0\x90\xD0\xB0",                 // Яя Аа: the ends of the ranges
    " \xD0\xBC\xD0\xB8\xD1\x80",                         // " мир"
    "\xD0\x81\xD0\xB6",                                  // Ёж
    "\xD0", "\xD1", "\xB5", "\x80", "\xBF", "\xC2\xB5", "\xC3\x89", "\xC3\xA9", "\xC0\xAF", "\xC1",
    "\xE2\x84\xAA",                                      // the Kelvin sign
    "\xE2\x80\x94", "\xE2\x84", "\xF0\x9F\x98\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",
    "\xF5\x80\x80\x80", "\xFF", "\xFE", "k", "K", "Ab", " ", ", ", "\n", "1", "xyz", "\xD0\xD0\xB5",
    "\xDF\xBF", "\xC2",
};

std::string randomSubject(std::mt19937& rng, int length) {
    std::string s;
    while (int(s.size()) < length) s += kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    s.resize(size_t(length));
    return s;
}

// A lead compiled alone (plus `tail`): "(?i)" becomes the option, so that
// the test stays node 0.
Compiled compileLead(const char* lead, const char* tail = "") {
    std::string pattern = lead;
    const bool caseless = pattern.rfind("(?i)", 0) == 0;
    if (caseless) pattern = pattern.substr(4);
    return Compiled(pattern + tail, caseless ? "i" : "");
}

// The prepared property start of a compiled pattern, asked afresh.
zun::RegExpPropertyStart propertyStartOf(ZunRegExpState* state) {
    return zun::regexpPrepared(state)->propertyStart;
}

// Every start one scan reports from `from`, stepping past each as the driver
// does (a character in UTF-8, a byte otherwise).
template <class Scan>
std::vector<int> reportedStarts(Scan scan, const uint8_t* p, int length, int from, bool utf8) {
    std::vector<int> out;
    const uint8_t* q = p + from;
    int rem = length - from;
    while (rem > 0 && scan(&q, &rem)) {
        out.push_back(int(q - p));
        int32_t cp;
        const int step = utf8 ? zun::decodeUtf8(q, rem, &cp) : 1;
        q += step;
        rem -= step;
    }
    return out;
}

// Compares the vector scan with the reference on one placed subject.
bool scansAgree(ZunRegExpState* state, const uint8_t* p, int length, int from, bool utf8, const char* lead) {
    zun::RegExpPropertyStart reference = propertyStartOf(state);
    zun::RegExpPropertyStart vector = propertyStartOf(state);
    const auto byReference = reportedStarts(
        [&](const uint8_t** q, int* rem) { return zun::regexpPropertyStartScalar(&reference, utf8, q, rem); }, p, length,
        from, utf8);
    const auto byVector = reportedStarts(
        [&](const uint8_t** q, int* rem) { return zun::regexpPropertyStartScan(&vector, utf8, q, rem); }, p, length, from,
        utf8);
    if (byReference == byVector) return true;
    std::string hex;
    for (int i = 0; i < length; ++i) {
        char b[4];
        snprintf(b, sizeof b, "%02X ", p[i]);
        hex += b;
    }
    ADD_FAILURE() << "pattern " << lead << (utf8 ? " UTF-8" : " bytes") << " length " << length << " from " << from
                  << ": reference reports " << byReference.size() << " starts, vector " << byVector.size()
                  << " (first difference at index "
                  << (std::mismatch(byReference.begin(), byReference.end(), byVector.begin(), byVector.end()).first -
                      byReference.begin())
                  << "); subject " << hex;
    return false;
}

TEST(PropertyScan, VectorReportsWhatTheReferenceReports) {
    std::mt19937 rng(5151);
    for (const char* lead : kLeads) {
        Compiled re = compileLead(lead, "x");
        ASSERT_EQ(re.status(), zunStsOk) << lead;
        ASSERT_TRUE(propertyStartOf(re.state()).usable) << lead;
        for (int length = 0; length <= 300; ++length) {
            const std::string subject = randomSubject(rng, length);
            // The subject ends at the guard page, so a read past it faults.
            zuntest::GuardedBuffer guarded(size_t(length) + 1);
            const uint8_t* atGuard = guarded.placeAtEnd(subject.data(), subject.size());
            // And at each of 16 alignments of its first byte.
            std::vector<uint8_t> aligned(size_t(length) + 64);
            uint8_t* base = aligned.data() + (16 - reinterpret_cast<uintptr_t>(aligned.data()) % 16);
            for (int utf8 = 0; utf8 <= 1; ++utf8) {
                ASSERT_TRUE(scansAgree(re.state(), atGuard, length, 0, utf8, lead));
                if (length > 0) ASSERT_TRUE(scansAgree(re.state(), atGuard, length, int(rng() % length), utf8, lead));
                for (int alignment = 0; alignment < 16; ++alignment) {
                    std::copy(subject.begin(), subject.end(), base + alignment);
                    ASSERT_TRUE(scansAgree(re.state(), base + alignment, length, 0, utf8, lead));
                }
            }
        }
    }
}

// Long stretches of one script between the starts, where the vector scan
// crosses many blocks and its pair slots fill up.
TEST(PropertyScan, LongRunsBetweenStarts) {
    std::mt19937 rng(77);
    static const char* const fillers[] = {"\xD0\xB0", "\xD1\x8F", "a", "\xC3\xA9", "\xCE\xB1", "\xD5\xA1", "\xB5",
                                          "\xD0",     "\xE2\x80\x94"};
    for (const char* lead : kLeads) {
        Compiled re = compileLead(lead);
        ASSERT_EQ(re.status(), zunStsOk) << lead;
        for (int round = 0; round < 40; ++round) {
            std::string subject;
            for (int piece = 0; piece < 6; ++piece) {
                const int n = int(rng() % 90);
                for (int i = 0; i < n; ++i) subject += fillers[rng() % 9];
                subject += kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))];
            }
            zuntest::GuardedBuffer guarded(subject.size() + 1);
            const uint8_t* p = guarded.placeAtEnd(subject.data(), subject.size());
            for (int utf8 = 0; utf8 <= 1; ++utf8)
                ASSERT_TRUE(scansAgree(re.state(), p, int(subject.size()), 0, utf8, lead));
        }
    }
}

// The searches that use the scan and the run check against the plain engine.
const uint32_t kSelections[] = {
    zun::RE_SHORTCUT_PROPERTY_START,
    zun::RE_SHORTCUT_PROPERTY_RUN,
    zun::RE_SHORTCUT_PROPERTY_START | zun::RE_SHORTCUT_PROPERTY_RUN,
    zun::RE_SHORTCUT_PROPERTY_START | zun::RE_SHORTCUT_PROPERTY_RUN | zun::RE_SHORTCUT_PREPARED,
    zun::RE_SHORTCUTS_EXACT_ABORTS,
};

bool agreeWithPlain(ZunRegExpState* state, const std::string& pattern, const char* options, int format, int limit,
                    const std::string& subject) {
    zunsRegExpSetFormat(format, state);
    zunsRegExpSetMatchLimit(limit, state);
    const SearchResult plain = zuntest::searchWithoutBudget(state, subject, 16, zun::RE_SHORTCUTS_NONE);
    for (uint32_t bits : kSelections) {
        const SearchResult r = zuntest::searchWithoutBudget(state, subject, 16, bits);
        if (r == plain) continue;
        ADD_FAILURE() << "shortcuts " << std::hex << bits << std::dec << " give " << r << ", plain " << plain
                      << "; pattern \"" << pattern << "\" options \"" << options << "\" format " << format << " limit "
                      << limit << " subject \"" << subject << "\"";
        return false;
    }
    const SearchResult all = zuntest::searchUsing(state, subject, 16, zun::RE_SHORTCUTS_ALL);
    if (all == plain) return true;
    const SearchResult unlimited = zuntest::searchUnbounded(state, subject, 16);
    if (zuntest::keepsContract(all, plain, unlimited)) return true;
    ADD_FAILURE() << "all shortcuts give " << all << ", plain " << plain << ", unlimited " << unlimited << "; pattern \""
                  << pattern << "\" limit " << limit << " subject \"" << subject << "\"";
    return false;
}

// A leading test, then a run of character tests taken once or one or more
// times, then anything.
std::string runPattern(std::mt19937& rng) {
    static const char* const tests[] = {"[\xD0\xB0-\xD1\x8F]", "[\xD0\x90-\xD0\xAF]", "\\p{Ll}", "\\p{Lu}", " ",
                                        "\\w",  "\\W", ".", "\\s", "[^ ]", "\\x{B5}", "(?i)k", "k", "\\d", ","};
    static const char* const counts[] = {"", "", "+", "+?", "*", "?", "{2}"};
    static const char* const tails[] = {"", "", "x", "(\\w)", "$", "\\b", "\xD0\xB0*"};
    std::string p = kLeads[rng() % (sizeof(kLeads) / sizeof(kLeads[0]))];
    if (rng() % 5 == 0) p += "+";  // a repeated lead: no run to check
    const int n = int(rng() % 6);
    for (int i = 0; i < n; ++i) p += std::string(tests[rng() % 15]) + counts[rng() % 7];
    return p + tails[rng() % 7];
}

// The run check reads its prepared tables or asks the tests: the same answer
// and the same bytes read, at every position of random subjects.
TEST(PropertyScan, RunTablesAnswerAsTheTests) {
    std::mt19937 rng(909);
    int checked = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const std::string pattern = runPattern(rng);
        Compiled re(pattern, rng() % 3 == 0 ? "i" : "");
        if (re.status() != zunStsOk) continue;
        const zun::RegExpPropertyStart start = propertyStartOf(re.state());
        if (!start.usable || start.run.count == 0) continue;
        ASSERT_NE(start.run.tables, nullptr) << pattern;
        zun::RegExpPropertyRun asking = start.run;
        asking.tables = nullptr;
        const std::string subject = randomSubject(rng, 1 + int(rng() % 80));
        const auto* p = reinterpret_cast<const uint8_t*>(subject.data());
        for (int at = 0; at <= int(subject.size()); ++at) {
            int byTables = -1, byTests = -1;
            const bool a = zun::regexpRunMayMatch(&start.run, p + at, int(subject.size()) - at, &byTables);
            const bool b = zun::regexpRunMayMatch(&asking, p + at, int(subject.size()) - at, &byTests);
            ASSERT_EQ(a, b) << pattern << " at " << at << " of \"" << subject << "\"";
            if (!a) ASSERT_EQ(byTables, byTests) << pattern << " at " << at;
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST(PropertyScan, RunCheckAgreesWithPlain) {
    std::mt19937 rng(3030);
    static const char* const options[] = {"", "g", "gi", "i", "gs"};
    static const int limits[] = {10000, 10000, 0, 8, 16, 24, 28, 32, 40, 60, 100, 200};
    for (int iteration = 0; iteration < 900; ++iteration) {
        const std::string pattern = runPattern(rng);
        const char* opts = options[rng() % 5];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        for (int s = 0; s < 4; ++s) {
            const std::string subject = randomSubject(rng, int(rng() % 120));
            if (!agreeWithPlain(re.state(), pattern, opts, int(rng() % 2), limits[rng() % 12], subject)) return;
        }
    }
}

// The benchmark's Cyrillic shapes on a text with long words, at every limit
// from 0 to 800 in steps of 4: the run check must stop with the limit
// exceeded exactly where the plain engine does.
TEST(PropertyScan, CyrillicShapesAgreeAtEveryLimit) {
    std::string longWord;
    for (int i = 0; i < 150; ++i) longWord += "\xD0\xB6";
    // A word whose run fails only at its end comes first: its attempt would
    // hold a unit per letter, more than the smaller limits allow.
    const std::string text = "\xD0\x96" + longWord + ", \xD0\xAF \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x9C\xD0\xB8\xD1\x80, "
                             "\xD0\x96" + longWord + " \xD0\x96" + longWord + "\xD0\x96 \xD0\x90\xD0\x91 \xD0\xAF\xD1\x8F\n"
                             "\xC3\x80\xC3 \xD0\x94\xD0\xB0 \xD0\xB4\xD0\xB0\xE2\x82\xAC \xD0\xAF" + longWord;
    static const char* const shapes[] = {
        "[\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+ [\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+",
        "\\p{Lu}\\p{Ll}+",
        "\\p{Lu}\\p{Ll}+?\\s",
        "[\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+$",
    };
    // And that word alone before short matches, where nothing later aborts.
    const std::string alone = "\xD0\x96" + longWord + ", \xD0\x9F\xD1\x80\xD0\xB8 \xD0\x9C\xD0\xB8\xD1\x80 ";
    for (const char* shape : shapes) {
        Compiled re(shape, "g");
        ASSERT_EQ(re.status(), zunStsOk) << shape;
        for (const std::string* subject : {&text, &alone})
            for (int format = 0; format <= 1; ++format)
                for (int limit = 0; limit <= 800; limit += 4)
                    if (!agreeWithPlain(re.state(), shape, "g", format, limit, *subject)) return;
    }
}

// Cases with their answers: a five-byte sequence is one character (its lead
// always passes), the Kelvin sign under a caseless range, a lone lead, a
// continuation byte inside a character never starts one.
TEST(PropertyScan, CharacterBoundaryCases) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* records;  // UTF-8 subject format
    };
    static const Case cases[] = {
        {"\\P{Ll}", "\xF8\x88\x80\x80\x80", "0+5"},
        {"\\P{Ll}x", "\xF5\x80\x80\x80x", "0+5"},
        {"(?i)[j-l]+", "a\xE2\x84\xAA" "k", "1+4"},
        {"[\\x80-\\xBF]", "\xD0\xB5\xB5", "2+1"},
        {"\\p{Lu}", "\xD0 \xD0\x96", "0+1"},  // 0xD0 alone is U+00D0, a capital
        {"[\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+ [\xD0\x90-\xD0\xAF]",
         "\xD0\xAF \xD0\xAF\xD0\xAF \xD0\xAF\xD1\x8F \xD0\xAF", "8+7"},
    };
    for (const Case& c : cases)
        for (uint32_t bits : kSelections) {
            Compiled re(c.pattern);
            ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
            zunsRegExpSetFormat(1, re.state());
            EXPECT_EQ(zuntest::searchUsing(re.state(), c.subject, 4, bits).records, c.records)
                << c.pattern << " with shortcuts " << std::hex << bits;
            EXPECT_EQ(zuntest::searchUsing(re.state(), c.subject, 4, zun::RE_SHORTCUTS_NONE).records, c.records)
                << c.pattern << " plain";
        }
}

}  // namespace
