// The skips that leave out attempts which provably fail: single-byte classes
// from their ASCII bitmap, class repeats that try only their longest run, the
// required literal with a barrier, and the automaton of a leading run of
// single-byte elements. Each is switched on alone, beside the
// flat class loop it works in, and with every shortcut, against the plain
// engine: the same records and the same zunStsMatchLimitExceeded, also at
// match limits around the units the skipped attempts would have held.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regexp/caseless_find.h"
#include "regexp/chartest.h"
#include "regexp/match_support.h"

namespace {

using zuntest::Compiled;
using zuntest::SearchResult;
using zuntest::searchUsing;

const uint32_t kSkips[] = {zun::RE_SHORTCUT_ASCII_CLASS, zun::RE_SHORTCUT_CLASS_LONGEST_RUN,
                           zun::RE_SHORTCUT_LITERAL_BARRIER, zun::RE_SHORTCUT_PROPERTY_START,
                           zun::RE_SHORTCUT_CASELESS_SCAN, zun::RE_SHORTCUT_CLASS_ROWS,
                           zun::RE_SHORTCUT_RUN_AUTOMATON, zun::RE_SHORTCUT_PROPERTY_RUN,
                           zun::RE_SHORTCUT_LINEAR_PROGRAM, zun::RE_SHORTCUT_LINEAR_SEARCH};

// Every selection that exercises a skip, and how to name it.
std::vector<std::pair<uint32_t, std::string>> selections(bool withFilter = true) {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (uint32_t bit : kSkips) {
        std::string name;
        for (const auto& n : zun::RE_SHORTCUT_NAMES)
            if (n.bit == bit) name = n.name;
        out.push_back({bit, name});
        out.push_back({bit | zun::RE_SHORTCUT_FLAT_CLASS_LOOP, name + "+flat-class-loop"});
        if (withFilter) out.push_back({bit | zun::RE_SHORTCUT_START_FILTER, name + "+start-filter"});
    }
    out.push_back({zun::RE_SHORTCUTS_EXACT_ABORTS, "all matcher shortcuts that keep the aborts"});
    return out;
}

// Compares every selection with the plain engine on one subject; false (with
// a failure recorded) on the first disagreement.
bool agreeOn(ZunRegExpState* state, const std::string& pattern, const char* options, int format, int limit,
             const std::string& subject, bool withFilter = true) {
    zunsRegExpSetFormat(format, state);
    zunsRegExpSetMatchLimit(limit, state);
    // The shortcuts that keep the aborts keep those of the allowance; the work
    // budget may end the plain engine earlier, so it is left out here.
    const SearchResult plain = zuntest::searchWithoutBudget(state, subject, 16, zun::RE_SHORTCUTS_NONE);
    for (const auto& [bits, name] : selections(withFilter)) {
        const SearchResult r = zuntest::searchWithoutBudget(state, subject, 16, bits);
        if (r == plain) continue;
        ADD_FAILURE() << name << " gives " << r << ", plain " << plain << "; pattern \"" << pattern << "\" options \""
                      << options << "\" format " << format << " limit " << limit << " subject \"" << subject << "\"";
        return false;
    }
    // With the shortcuts that spend less allowance too, the contract: the
    // unlimited answer where the plain engine stops.
    const SearchResult all =
        zuntest::searchWithoutBudget(state, subject, 16, zun::RE_SHORTCUTS_ALL & ~zun::RE_SHORTCUTS_LITERAL_HINTS);
    if (all != plain) {
        const SearchResult unlimited = zuntest::searchUnbounded(state, subject, 16);
        if (!zuntest::keepsContract(all, plain, unlimited)) {
            ADD_FAILURE() << "all matcher shortcuts give " << all << ", plain " << plain << ", unlimited " << unlimited
                          << "; pattern \"" << pattern << "\" limit " << limit << " subject \"" << subject << "\"";
            return false;
        }
    }
    // The literal hints find their caseless literals by the vector scan or
    // by the byte loop, with the same answers.
    const SearchResult hints = searchUsing(state, subject, 16, zun::RE_SHORTCUTS_LITERAL_HINTS);
    const SearchResult scanned =
        searchUsing(state, subject, 16, zun::RE_SHORTCUTS_LITERAL_HINTS | zun::RE_SHORTCUT_CASELESS_SCAN);
    if (scanned == hints) return true;
    ADD_FAILURE() << "caseless-scan with the literal hints gives " << scanned << ", without " << hints << "; pattern \""
                  << pattern << "\" options \"" << options << "\" format " << format << " subject \"" << subject << "\"";
    return false;
}

std::string longRun(std::mt19937& rng) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzK";
    std::string s;
    const int n = 40 + int(rng() % 200);
    for (int i = 0; i < n; ++i) s += letters[rng() % 27];
    return s;
}

std::string subjectPiece(std::mt19937& rng) {
    static const char* const pieces[] = {"ing", "Holmes", ",", " ", "\n", "ab", "abc", "K", "k", "Sherlock",
                                         "\xE2\x84\xAA",  // the Kelvin sign, which folds to "k"
                                         "\xFF", "\xA9", "\xC3\xA9", "1", "_", "sing", ". ", "x,y", "  ",
                                         "\xD0\xA5\xD0\xBE",  // Cyrillic capital and small letter
                                         "\xD0\xBE", "\xC3\x80", "\xC3", "\xD0", "\xE2\x82\xAC", "\xC0\xAF"};
    if (rng() % 12 == 0) return longRun(rng);
    return pieces[rng() % 27];
}

// prefix + literal or look-ahead + tail.
std::string skipPattern(std::mt19937& rng) {
    static const char* const elements[] = {"\\w", "\\s", "[a-z]", "[a-c ]", "[A-Z]", "[a-z\\d_]", ".", "\\d",
                                           "k", "[k]", "(?i)[a-z]", "[^,]", "\\W", "[\xC3\xA9" "a-z]", "\\S", "(?i)k",
                                           "\\p{Lu}", "\\p{Ll}", "[\xD0\x90-\xD0\xAF]", "\\x{E9}", "\\P{L}",
                                           "[\\p{Lu}\\d]", "\\x{C0}"};
    static const char* const quantifiers[] = {"", "", "+", "*", "?", "{2}", "{1,3}", "+?", "*?"};
    static const char* const zeroWidth[] = {"\\b", "^", "\\B", "(?=\\w)", "$"};
    static const char* const literals[] = {"ing", "Holmes", ",", "ab", "K", " ", "\xC3\xA9", "\xA9",
                                           "a",   "_",      "1", "k",  "c", "  "};
    static const char* const tails[] = {"", "\\w*", ".*$", "\\b", "[a-z]+", "(\\w)", "s?"};
    std::string p;
    const int n = int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        const int kind = int(rng() % 8);
        std::string e = elements[rng() % 23];
        if (kind == 0) {
            p += zeroWidth[rng() % 5];
            continue;
        }
        if (kind == 1) e = "(" + e + ")";
        // A group gets its quantifier inside: nested repeats over long runs
        // backtrack for too long to be tested by the thousand.
        if (kind == 2) e = "(?:" + e + ")";
        p += e + quantifiers[rng() % 9];
    }
    const std::string lit = literals[rng() % 14];
    p += rng() % 3 == 0 ? "(?=" + lit + ")" : lit;
    return p + tails[rng() % 7];
}

TEST(MatchSkip, RandomPrefixLiteralTailAgreesWithPlain) {
    std::mt19937 rng(2026);
    static const char* const options[] = {"", "g", "gm", "gi", "i", "m"};
    static const int limits[] = {10000, 10000, 0, 8, 16, 24, 40, 60, 100, 200};
    for (int iteration = 0; iteration < 700; ++iteration) {
        const std::string pattern = skipPattern(rng);
        const char* opts = options[rng() % 6];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        for (int s = 0; s < 4; ++s) {
            std::string subject;
            const int pieces = 1 + int(rng() % 14);
            for (int i = 0; i < pieces; ++i) subject += subjectPiece(rng);
            if (!agreeOn(re.state(), pattern, opts, int(rng() % 2), limits[rng() % 10], subject)) return;
        }
    }
}

// The benchmark's shapes on text with long runs, at every limit from 0 to 800
// in steps of 4: each skip must stop with the limit exceeded exactly where
// the plain engine does.
TEST(MatchSkip, WorkloadShapesAgreeAtEveryLimit) {
    const std::string text =
        "To Sherlock Holmes she is always the woman, sang Irene Adler. I had seen little of Holmes lately,\n"
        "and the thing was singing; Mr. Holmes, said he, " +
        std::string(90, 'q') + "ing " + std::string(130, 'w') + ", " + std::string(60, 'a') + " " +
        std::string(40, 'Z') + "\n" + "\xE2\x84\xAA" + "ing\xFF" + "ing caf\xC3\xA9, Watson Holmes.\n"
        "\xD0\xA8\xD0\xB5\xD1\x80\xD0\xBB\xD0\xBE\xD0\xBA \xD0\xA5\xD0\xBE\xD0\xBB\xD0\xBC\xD1\x81, \xC3\x80\xC3 "
        "\xD0\x94\xD0\xB0 \xD0\xB4\xD0\xB0\xE2\x82\xAC\n";
    struct Shape {
        const char* pattern;
        const char* options;
    };
    static const Shape shapes[] = {
        {"\\w+\\s+Holmes", "g"},  {"[a-z]+ing", "g"},        {"\\b\\w+(?=,)", "g"},  {"[A-Z][a-z]+ [A-Z][a-z]+", "g"},
        {"^.*Holmes.*$", "gm"},   {"\\w+(?=ing\\b)", "g"},   {"[a-z]+ing", ""},      {"[a-z]+,", "g"},
        {"[a-z]*\\s", "g"},       {"(?i)[a-z]+ing", "g"},    {"[a-z\\d]+ \\w", "g"}, {".*Holmes", "g"},
        {"\\p{Lu}\\p{Ll}+", "g"},
        {"[\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+ [\xD0\x90-\xD0\xAF][\xD0\xB0-\xD1\x8F]+", "g"},
    };
    for (const Shape& shape : shapes) {
        Compiled re(shape.pattern, shape.options);
        ASSERT_EQ(re.status(), zunStsOk) << shape.pattern;
        for (int format = 0; format <= 1; ++format)
            for (int limit = 0; limit <= 800; limit += 4)
                if (!agreeOn(re.state(), shape.pattern, shape.options, format, limit, text, false)) return;
    }
}

// A caseless range folds code points: it takes the Kelvin sign as "k" and so is
// no single-byte class, while a caseless byte item is. A class repeat whose
// continuation takes one of its members still steps back.
TEST(MatchSkip, SingleByteClassCases) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* records;
    };
    static const Case cases[] = {
        {"(?i)[j-l]+", "\xE2\x84\xAA", "0+3"},
        {"(?i)[a-z]+ing", "x\xE2\x84\xAAing", "0+7"},
        {"(?i)[k]", "\xE2\x84\xAA", ""},
        {"[a-z]+", "\xE2\x84\xAA" "ab", "3+2"},
        {"(?i)[a-z]+,", "\xE2\x84\xAA\xE2\x84\xAA,", "0+7"},
        {"[a-c ]+ ", "a  b", "0+3"},
    };
    for (const Case& c : cases)
        for (int format = 0; format <= 1; ++format)
            for (const auto& [bits, name] : selections()) {
                Compiled re(c.pattern);
                ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
                zunsRegExpSetFormat(format, re.state());
                const SearchResult r = searchUsing(re.state(), c.subject, 4, bits);
                EXPECT_EQ(r, (SearchResult{zunStsOk, c.records}))
                    << name << " on \"" << c.pattern << "\" format " << format;
            }
}

// Starts the barrier leaves out in a UTF-8 subject must be character starts:
// a prefix that takes continuation bytes ends its run inside a character.
TEST(MatchSkip, BarrierLandsOnCharacterStarts) {
    struct Case {
        const char* pattern;
        const char* subject;
        int format;
        const char* records;
    };
    static const Case cases[] = {
        {".\xA9", "\xC3\xA9\xA9", 1, "0+3"},     // the run of "." starts at the character, not at its second byte
        {".\xA9", "\xA9\xC3\xA9\xA9", 0, "1+3"},  // bytes: "." still takes a whole character
        {"\\W\xA9", "a\xC3\xA9\xA9", 1, "1+3"},
        {"^\\W*,", "x\n\xC3\xA9\xC3\xA9,", 1, "2+5"},
        {"\\b\\w+(?=,)", "ab cd, ef", 1, "3+2"},
    };
    for (const Case& c : cases)
        for (const auto& [bits, name] : selections()) {
            Compiled re(c.pattern, "m");
            ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
            zunsRegExpSetFormat(c.format, re.state());
            const SearchResult r = searchUsing(re.state(), c.subject, 4, bits);
            EXPECT_EQ(r, (SearchResult{zunStsOk, c.records}))
                << name << " on \"" << c.pattern << "\" format " << c.format;
        }
}

// A leading run of elements, most of them single-byte, each once or one or
// more times (a few of other kinds or counts end the run), then a tail.
std::string runPattern(std::mt19937& rng) {
    static const char* const single[] = {"[A-Z]", "[a-z]", "\\w", "\\d", "\\s", "a", "K", "k", " ", "[a-c ]",
                                         "[k]", "\xC3\xA9", "\xA9", "\xC3", "[a-z\\d_]", "[A-Za-z]", ",", "\n"};
    static const char* const others[] = {"[\xC3\xA9" "a-z]", ".", "\\W", "\\p{Lu}", "(?i)[a-z]", "(?:ab)", "\\b", "^", "$"};
    static const char* const counts[] = {"", "", "", "+", "+", "+?", "{1}", "*", "?", "{2}"};
    static const char* const tails[] = {"", "", "\\w*", "s", "(\\w)", ".*$", "\\b", "[a-z]+ [A-Z]", "|Holmes", "x?",
                                        "(?=,)"};
    std::string p;
    const int n = 1 + int(rng() % 6);
    for (int i = 0; i < n; ++i) {
        const bool other = rng() % 9 == 0;
        p += other ? others[rng() % 9] : single[rng() % 18];
        p += counts[rng() % 10];
    }
    return p + tails[rng() % 11];
}

std::string runSubjectPiece(std::mt19937& rng) {
    static const char* const pieces[] = {"Sherlock", " ", "Holmes", "\n", "K", "k", "\xE2\x84\xAA", "\xFF", "\xA9",
                                         "\xC3\xA9", "1", "_", ", ", "Ab Cd", "THe", "a", "aa", "A", "\xC3",
                                         "Irene Adler", "s"};
    if (rng() % 10 == 0) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzAK ";
        std::string s;
        const int len = 20 + int(rng() % 300);
        for (int i = 0; i < len; ++i) s += letters[rng() % 29];
        return s;
    }
    return pieces[rng() % 21];
}

TEST(MatchSkip, RandomLeadingRunsAgreeWithPlain) {
    std::mt19937 rng(1789);
    static const char* const options[] = {"", "g", "gm", "gi", "i", "m"};
    static const int limits[] = {10000, 10000, 0, 4, 8, 16, 24, 40, 60, 100, 200, 400};
    for (int iteration = 0; iteration < 1500; ++iteration) {
        const std::string pattern = runPattern(rng);
        const char* opts = options[rng() % 6];
        Compiled re(pattern, opts);
        if (re.status() != zunStsOk) continue;
        for (int s = 0; s < 4; ++s) {
            std::string subject;
            const int pieces = 1 + int(rng() % 16);
            for (int i = 0; i < pieces; ++i) subject += runSubjectPiece(rng);
            if (!agreeOn(re.state(), pattern, opts, int(rng() % 2), limits[rng() % 12], subject)) return;
        }
    }
}

// The two-name shape and its relatives on text whose capital words run long,
// at every limit from 0 to 800 in steps of 4: the skip must leave an attempt
// that would abort to the plain engine.
TEST(MatchSkip, RunShapesAgreeAtEveryLimit) {
    // A failing capital word holds a unit per letter: each short text puts
    // one in front of a match, so a limit that cannot hold its attempt
    // stops the plain engine before the match.
    const std::string texts[] = {
        "The Adventures of Sherlock Holmes, by Mr. Watson\nIrene Adler and THe Ab Cd; B" + std::string(120, 'b') +
            " Cc Pp" + std::string(40, 'P') + " Z" + std::string(700, 'z') +
            " Y caf\xC3\xA9 Caf\xC3\xA9 \xE2\x84\xAA" "elvin Kelvin\xFF" "Holmes Baker Street, London.",
        "; D" + std::string(40, 'd') + "; Sherlock Holmes",
        "Mr R" + std::string(100, 'r') + ", Irene Adler",
        "Q" + std::string(160, 'q') + "\nBaker Street",
    };
    struct Shape {
        const char* pattern;
        const char* options;
    };
    static const Shape shapes[] = {
        {"[A-Z][a-z]+ [A-Z][a-z]+", "g"}, {"[A-Z][a-z]+ [A-Z][a-z]+", ""}, {"[A-Z][a-z]+ [A-Z][a-z]+,", "g"},
        {"[A-Z]\\w+\\s[A-Z]", "g"},       {"K[a-z]+", "gi"},              {"[A-Z][a-z]+$", "gm"},
        {"C[a-z]+\xC3\xA9", "g"},         {"[A-Z][a-z]+ (\\w+)", "g"},  {"\\b[A-Z][a-z]+ [A-Z][a-z]+\\b", "g"},
    };
    for (const Shape& shape : shapes) {
        Compiled re(shape.pattern, shape.options);
        ASSERT_EQ(re.status(), zunStsOk) << shape.pattern;
        for (const std::string& text : texts)
            for (int format = 0; format <= 1; ++format)
                for (int limit = 0; limit <= 800; limit += 4)
                    if (!agreeOn(re.state(), shape.pattern, shape.options, format, limit, text, false)) return;
    }
}

// What the run may take: a caseless range is no single-byte element (the
// Kelvin sign folds to "k"), a continuation byte may not begin a start in a
// UTF-8 subject, a lead byte may, one-or-more stays one-or-more, an
// assertion among the elements still decides, and a second top-level
// alternative turns the scan off.
TEST(MatchSkip, RunAutomatonCases) {
    struct Case {
        const char* pattern;
        const char* options;
        const char* subject;
        int format;
        const char* records;
    };
    static const Case cases[] = {
        {"[a-z]x", "i", "\xE2\x84\xAAx", 1, "0+4"},
        {"[a-z]x", "i", "\xE2\x84\xAAx", 0, "0+4"},
        {"k\\w", "i", "\xE2\x84\xAA" "a Kb", 1, "5+2"},
        {"\xA9[a-z]", "", "\xC3\xA9" "a", 1, ""},
        {"\xA9[a-z]", "", "\xC3\xA9" "a", 0, "1+2"},
        {"\xA9[a-z]", "", "\xC3\xC3\xA9" "a\xA9" "b", 1, "4+2"},
        {"\xC3\xA9[a-z]+", "", "x\xC3\xA9" "ab", 1, "1+4"},
        {"[a-z]\\d", "", "\xFFq7", 1, "1+2"},
        {"[A-Z][a-z]+$", "m", "Ab Cd\nEf", 1, "3+2"},
        {"[A-Z][a-z]+ [A-Z]", "", "THe Sherlock Holmes", 0, "1+4"},
        {"[A-Z][a-z]+ [A-Z]", "", "A Sherlock Holmes", 0, "2+10"},
        {"[A-Z][a-z]+|\\d", "", "ab 7", 0, "3+1"},
        {"\\b[A-Z][a-z]+ [A-Z]", "", "THe Sherlock Holmes", 1, "4+10"},
        {"x\\b[a-z]", "", "x a xb", 0, ""},
    };
    for (const Case& c : cases)
        for (const auto& [bits, name] : selections()) {
            Compiled re(c.pattern, c.options);
            ASSERT_EQ(re.status(), zunStsOk) << c.pattern;
            zunsRegExpSetFormat(c.format, re.state());
            const SearchResult r = searchUsing(re.state(), c.subject, 4, bits);
            EXPECT_EQ(r, (SearchResult{zunStsOk, c.records}))
                << name << " on \"" << c.pattern << "\" format " << c.format << " subject \"" << c.subject << "\"";
        }
}

// The vector scans against a byte loop of the matcher's caseless rule, at
// every alignment and length, the literal at both ends and in the middle.
TEST(MatchSkip, CaselessScanFindsWhatTheByteLoopFinds) {
    std::mt19937 rng(55);
    static const char alphabet[] = "hHoOlLmMeEsS@`[{ \xC3\xA9";
    const auto equalAt = [](const std::string& s, size_t i, const std::string& lit) {
        for (size_t k = 0; k < lit.size(); ++k)
            if (!zun::regexpByteEqual(uint8_t(s[i + k]), uint8_t(lit[k]), zun::RE_FLAG_CASELESS)) return false;
        return true;
    };
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::string subject, lit;
        const size_t len = rng() % 70, n = 1 + rng() % 6;
        for (size_t i = 0; i < len; ++i) subject += alphabet[rng() % 18];
        for (size_t i = 0; i < n; ++i) lit += alphabet[rng() % 18];
        int first = -1, last = -1;
        for (size_t i = 0; i + n <= len; ++i)
            if (equalAt(subject, i, lit)) {
                if (first < 0) first = int(i);
                last = int(i);
            }
        zuntest::GuardedBuffer buffer(len + 1);
        const uint8_t* p = buffer.placeAtEnd(subject.data(), len);
        const auto* l = reinterpret_cast<const uint8_t*>(lit.data());
        ASSERT_EQ(zun::regexpFindCaseless(p, int(len), l, int(n)), first) << subject << " / " << lit;
        ASSERT_EQ(zun::regexpFindCaselessRev(p, int(len), l, int(n)), last) << subject << " / " << lit;
    }
}

}  // namespace
