// Replacement formats and the output assembly, checked on hand-made match
// records so that they do not depend on the matcher.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "regexp/node.h"
#include "regexp/replace.h"
#include "support/guarded_buffer.h"

namespace {

using zun::RegExpReplaceItem;

const uint8_t* u(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// A compiled format in a block of exactly the reported size, ending at a guard page.
struct Format {
    std::string text;
    int size = 0;
    zuntest::GuardedBuffer block;
    ZunRegExpReplaceState* state;
    ZunStatus status;

    explicit Format(const char* f)
        : text(f ? f : ""), size(sizeFor(f)), block(size_t(size)),
          state(reinterpret_cast<ZunRegExpReplaceState*>(block.data())) {
        status = zunsRegExpReplaceInit(f ? u(text.c_str()) : nullptr, state);
    }
    static int sizeFor(const char* f) {
        int size = -1;
        EXPECT_EQ(zunsRegExpReplaceGetSize(f ? u(f) : nullptr, &size), zunStsOk);
        return size;
    }
    // The items as text: literals in quotes, references as $n.
    std::string describe() const {
        std::string out;
        for (uint32_t i = 0; i < state->itemCount; ++i) {
            const RegExpReplaceItem& it = state->items[i];
            if (!out.empty()) out += ' ';
            if (it.kind == zun::RE_STRING)
                out += '"' + std::string(reinterpret_cast<const char*>(it.text), size_t(it.value)) + '"';
            else if (it.kind == zun::RE_BACKREF)
                out += '$' + std::to_string(it.value);
            else
                out += '?';
        }
        return out;
    }
};

TEST(ReplaceFormatSize, IsSixteenBytesPlusSixteenPerFormatByte) {
    const struct { const char* format; int size; } cases[] = {
        {nullptr, 16}, {"", 16}, {"a", 32}, {"[$1]", 80}, {"$&\\$", 80},
    };
    for (const auto& c : cases) {
        int size = -1;
        EXPECT_EQ(zunsRegExpReplaceGetSize(c.format ? u(c.format) : nullptr, &size), zunStsOk);
        EXPECT_EQ(size, c.size) << (c.format ? c.format : "(null)");
    }
    EXPECT_EQ(zunsRegExpReplaceGetSize(u("abc"), nullptr), zunStsNullPtr);
}

// A size that wrapped around would let a caller allocate a block too small
// for the items; such a format is refused instead, by Init as well.
TEST(ReplaceFormatSize, FormatWhoseSizeWouldNotFitAnIntIsRefused) {
    const size_t longest = size_t(zun::RE_MAX_FORMAT_LENGTH);
    std::string format(longest + 1, 'a');
    int size = -1;
    EXPECT_EQ(zunsRegExpReplaceGetSize(u(format.c_str()), &size), zunStsBadLength);
    EXPECT_EQ(size, -1);
    uint8_t block[32];
    std::memset(block, 0x5A, sizeof block);
    EXPECT_EQ(zunsRegExpReplaceInit(u(format.c_str()), reinterpret_cast<ZunRegExpReplaceState*>(block)),
              zunStsBadLength);
    EXPECT_EQ(std::vector<uint8_t>(block, block + sizeof block), std::vector<uint8_t>(sizeof block, 0x5A));
    format.resize(longest);
    EXPECT_EQ(zunsRegExpReplaceGetSize(u(format.c_str()), &size), zunStsOk);
    EXPECT_EQ(int64_t(size), 16 + 16 * int64_t(longest));
    EXPECT_LE(int64_t(size), int64_t(INT_MAX));
}

TEST(ReplaceFormatCompile, SplitsTheFormatIntoLiteralsAndReferences) {
    const struct { const char* format; const char* items; } cases[] = {
        {"", ""},
        {"abc", "\"abc\""},
        {"$&", "$0"},
        {"[$1]", "\"[\" $1 \"]\""},
        {"$01", "$1"},
        {"$0012x", "$12 \"x\""},
        {"$1$2", "$1 $2"},
        {"a\\$1", "\"a\" $1"},     // the backslash goes, the reference stays
        {"a\\\\b", "\"a\" \"b\""}, // a doubled backslash produces nothing
        {"\\\\", ""},
        {"a\\", "\"a\""},          // a trailing backslash is dropped
        {"\\a", "\"a\""},
        {"x$&y$&", "\"x\" $0 \"y\" $0"},
        {"$999", "$999"},
        {"$2147483647", "$2147483647"},
        // Too large for an int: refers to no group, and never wraps to the invalid 0.
        {"$2147483648", "$2147483647"},
        {"$4294967296", "$2147483647"},
        {"$99999999999999999999z", "$2147483647 \"z\""},
    };
    for (const auto& c : cases) {
        Format f(c.format);
        ASSERT_EQ(f.status, zunStsOk) << c.format;
        EXPECT_EQ(f.describe(), c.items) << c.format;
        EXPECT_EQ(f.state->items, reinterpret_cast<RegExpReplaceItem*>(f.block.data() + 16)) << c.format;
    }
}

TEST(ReplaceFormatCompile, LiteralItemsPointIntoTheFormatString) {
    const char* text = "ab$1cd";
    ZunRegExpReplaceState* state = reinterpret_cast<ZunRegExpReplaceState*>(new uint8_t[16 + 16 * 6]);
    ASSERT_EQ(zunsRegExpReplaceInit(u(text), state), zunStsOk);
    ASSERT_EQ(state->itemCount, 3u);
    EXPECT_EQ(state->items[0].text, u(text));
    EXPECT_EQ(state->items[2].text, u(text) + 4);
    delete[] reinterpret_cast<uint8_t*>(state);
}

TEST(ReplaceFormatCompile, NullFormatIsEmpty) {
    Format f(nullptr);
    EXPECT_EQ(f.status, zunStsOk);
    EXPECT_EQ(f.state->itemCount, 0u);
    EXPECT_EQ(f.state->items, nullptr);
}

TEST(ReplaceFormatCompile, BadReferenceFailsAndWritesNothing) {
    const char* bad[] = {"$0", "$", "ab$", "$x", "$00", "a$&$", "\\$", "ok$1 then $y", "$-1"};
    for (const char* format : bad) {
        int size = 0;
        ASSERT_EQ(zunsRegExpReplaceGetSize(u(format), &size), zunStsOk);
        std::vector<uint8_t> block(size_t(size), 0xA5);
        EXPECT_EQ(zunsRegExpReplaceInit(u(format), reinterpret_cast<ZunRegExpReplaceState*>(block.data())),
                  zunStsRegExpBackRefErr)
            << format;
        EXPECT_EQ(std::vector<uint8_t>(size_t(size), 0xA5), block) << format;
    }
    EXPECT_EQ(zunsRegExpReplaceInit(u("$1"), nullptr), zunStsNullPtr);
    EXPECT_EQ(zunsRegExpReplaceInit(nullptr, nullptr), zunStsNullPtr);
}

// Every format over a small alphabet of the special bytes: the items fit the
// reported size (the block ends at a guard page) and spell the format back.
TEST(ReplaceFormatCompile, ItemsStayInsideTheReportedSize) {
    const char alphabet[] = {'$', '&', '\\', '1', '0', 'a'};
    for (int length = 0; length <= 6; ++length) {
        int total = 1;
        for (int i = 0; i < length; ++i) total *= 6;
        for (int n = 0; n < total; ++n) {
            std::string text;
            for (int i = 0, v = n; i < length; ++i, v /= 6) text += alphabet[v % 6];
            Format f(text.c_str());
            if (f.status != zunStsOk) {
                ASSERT_EQ(f.status, zunStsRegExpBackRefErr) << text;
                continue;
            }
            ASSERT_LE(f.state->itemCount, uint32_t(length)) << text;
            // Literal items cover exactly the bytes that are neither dropped
            // backslashes nor references, in order.
            std::string literal, expected;
            for (size_t i = 0; i < text.size();) {
                if (text[i] == '\\') { ++i; continue; }
                if (text[i] == '$') {
                    ++i;
                    if (text[i] == '&') ++i;
                    else while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
                    continue;
                }
                expected += text[i++];
            }
            for (uint32_t i = 0; i < f.state->itemCount; ++i) {
                const RegExpReplaceItem& it = f.state->items[i];
                if (it.kind == zun::RE_STRING) {
                    ASSERT_GE(it.value, 1) << text;
                    literal.append(reinterpret_cast<const char*>(it.text), size_t(it.value));
                } else {
                    ASSERT_EQ(it.kind, zun::RE_BACKREF) << text;
                    ASSERT_GE(it.value, 0) << text;
                }
            }
            EXPECT_EQ(literal, expected) << text;
        }
    }
}

// --- Output assembly on hand-made records ----------------------------------

struct Rec { int start; int length; };  // start -1: the group took no part

struct Assembly {
    std::string output;
    int consumed;
    int written;
};

// Runs the assembly with the destination right before a guard page; bytes of
// the destination beyond the reported output must not matter, so they are
// filled with '#' first and ignored.
Assembly assemble(const std::string& src, const char* format, const std::vector<Rec>& recs, int captureCount,
                  bool findAll, int capacity, bool recordsFull = false) {
    Format f(format);
    EXPECT_EQ(f.status, zunStsOk);
    std::vector<ZunRegExpFind> records;
    for (const Rec& r : recs)
        records.push_back(r.start < 0 ? ZunRegExpFind{nullptr, -1}
                                      : ZunRegExpFind{u(src.data()) + r.start, r.length});
    zuntest::GuardedBuffer dst{size_t(capacity)};
    std::memset(dst.data(), '#', size_t(capacity));
    zun::RegExpReplaceMatches m{records.data(), int(records.size()), captureCount, findAll, recordsFull};
    Assembly a{};
    zun::regexpReplaceAssemble(u(src.data()), int(src.size()), dst.data(), capacity, m, f.state, &a.consumed,
                               &a.written);
    EXPECT_GE(a.written, 0);
    EXPECT_LT(a.written, capacity) << "the output reached the last byte of the destination";
    a.output.assign(reinterpret_cast<const char*>(dst.data()), size_t(a.written));
    return a;
}

struct AssemblyCase {
    const char* what;
    std::string src;
    const char* format;
    std::vector<Rec> records;
    int captureCount;
    bool findAll;
    int capacity;
    const char* output;
    int consumed;
    bool recordsFull;
};

TEST(ReplaceAssembly, FirstMatchWithRoomRule) {
    const AssemblyCase cases[] = {
        {"everything fits", "abbbc", "[$1]", {{1, 3}, {1, 3}}, 2, false, 10, "a[bbb]c", 5, false},
        {"rest does not fit", "abbbc", "[$1]", {{1, 3}, {1, 3}}, 2, false, 7, "a[bbb]", 4, false},
        {"replacement does not fit", "abbbc", "[$1]", {{1, 3}, {1, 3}}, 2, false, 6, "a", 1, false},
        {"gap does not fit", "abbbc", "[$1]", {{1, 3}, {1, 3}}, 2, false, 1, "", 0, false},
        {"match at start, empty gap", "bbc", "<$&>", {{0, 2}}, 1, false, 5, "<bb>", 2, false},
        {"match at the end, empty rest", "abb", "$&$&", {{1, 2}}, 1, false, 6, "abbbb", 3, false},
        {"reference beyond the groups", "abc", "[$9]", {{1, 1}, {1, 1}}, 2, false, 10, "a[]c", 3, false},
        {"group that took no part", "abc", "[$2$1]", {{1, 1}, {1, 1}, {-1, -1}}, 3, false, 10, "a[b]c", 3, false},
        {"group cut off by the record capacity", "abc", "[$1]", {{1, 1}}, 2, false, 10, "a[]c", 3, false},
        {"empty replacement always fits", "abc", nullptr, {{1, 1}}, 1, false, 3, "ac", 3, false},
        {"huge group number", "abc", "$2147483647", {{1, 1}}, 1, false, 10, "ac", 3, false},
        {"empty match", "abc", "-", {{1, 0}}, 1, false, 10, "a-bc", 3, false},
    };
    for (const AssemblyCase& c : cases) {
        Assembly a = assemble(c.src, c.format, c.records, c.captureCount, c.findAll, c.capacity);
        EXPECT_EQ(a.output, c.output) << c.what;
        EXPECT_EQ(a.consumed, c.consumed) << c.what;
    }
}

TEST(ReplaceAssembly, EveryMatchWithRoomRule) {
    const std::vector<Rec> emptyEverywhere = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const AssemblyCase cases[] = {
        {"empty matches everywhere", "abc", "-", emptyEverywhere, 1, true, 8, "-a-b-c-", 3, true},
        // No room for the insertion at the very end: a stop there would report the whole
        // source as done and lose it, so the call stops before the last byte instead.
        {"no room for the last replacement", "abc", "-", emptyEverywhere, 1, true, 7, "-a-b", 2, true},
        {"last match ends the source, array full", "xab", "<$&>", {{1, 2}}, 1, true, 20, "x", 1, true},
        {"groups per match", "xaybz", "<$1>", {{1, 1}, {1, 1}, {3, 1}, {3, 1}}, 2, true, 20, "x<a>y<b>z", 5, false},
        {"gap does not fit", "xaybz", "<$1>", {{1, 1}, {1, 1}, {3, 1}, {3, 1}}, 2, true, 5, "x<a>", 2, false},
        {"second replacement does not fit", "xaybz", "<$1>", {{1, 1}, {1, 1}, {3, 1}, {3, 1}}, 2, true, 8,
         "x<a>y", 3, false},
        {"rest does not fit", "xaybz", "<$1>", {{1, 1}, {1, 1}, {3, 1}, {3, 1}}, 2, true, 9, "x<a>y<b>", 4, false},
        {"adjacent matches", "aaa", "$&$&", {{0, 1}, {1, 1}, {2, 1}}, 1, true, 7, "aaaaaa", 3, false},
        {"removal", "a.b.c", nullptr, {{1, 1}, {3, 1}}, 1, true, 6, "abc", 5, false},
    };
    for (const AssemblyCase& c : cases) {
        Assembly a = assemble(c.src, c.format, c.records, c.captureCount, c.findAll, c.capacity, c.recordsFull);
        EXPECT_EQ(a.output, c.output) << c.what;
        EXPECT_EQ(a.consumed, c.consumed) << c.what;
    }
}

// A call that stops right after an empty match leaves that match to the next
// call: continuing from the consumed count must not insert its text twice.
TEST(ReplaceAssembly, StopAfterEmptyMatchLeavesItToTheNextCall) {
    // "x*" on "abc": empty matches at 0..3. Capacity 2: "-" fits, then the gap "a" does not.
    Assembly a = assemble("abc", "-", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1, true, 2);
    EXPECT_EQ(a.consumed, 0);
    EXPECT_EQ(a.output, "");
    // "a|" style: a one-byte match right after an empty match at the same place.
    Assembly b = assemble("ab", "<$&>", {{0, 0}, {0, 1}, {1, 0}}, 1, true, 4);
    EXPECT_EQ(b.consumed, 0);
    EXPECT_EQ(b.output, "");
}

// A full record array in find-all mode may have left matches out: the call
// stops after the last whole match instead of copying unreplaced text.
TEST(ReplaceAssembly, FullRecordArrayStopsAfterTheLastWholeMatch) {
    Assembly a = assemble("a.b.c.d", "!", {{1, 1}, {3, 1}}, 1, true, 50, true);
    EXPECT_EQ(a.output, "a!b!");
    EXPECT_EQ(a.consumed, 4);
    // The second match lost its group record: only the first is replaced.
    Assembly b = assemble("xaybz", "<$1>", {{1, 1}, {1, 1}, {3, 1}}, 2, true, 50, true);
    EXPECT_EQ(b.output, "x<a>");
    EXPECT_EQ(b.consumed, 2);
    // The same records with room to spare in the array: the list is complete.
    Assembly c = assemble("a.b.c.d", "!", {{1, 1}, {3, 1}}, 1, true, 50, false);
    EXPECT_EQ(c.output, "a!b!c.d");
    EXPECT_EQ(c.consumed, 7);
    // A first match cut short by the array is still replaced (the search warns).
    Assembly d = assemble("xaybz", "<$1|$&>", {{1, 1}}, 2, true, 50, true);
    EXPECT_EQ(d.output, "x<|a>");
    EXPECT_EQ(d.consumed, 2);
}

}  // namespace
