// zunch.hpp: statuses, and the std::string_view (and std::span) forms of the
// byte-string operations, hashes and conversions.
#include <gtest/gtest.h>

#include <zunch.hpp>

#include <climits>
#include <set>

namespace {

using zun::Status;

// The statuses that the test below walks through. A new status must be added here to have its name
// and message checked.
const Status kAllStatuses[] = {
    Status::Ok,           Status::SubMatchesTruncated, Status::TooManyPieces,    Status::PieceTooLong,
    Status::BadSize,      Status::BadArg,              Status::NullPtr,          Status::BadLength,
    Status::RegExpEscapeErr, Status::RegExpClassErr,   Status::RegExpBackRefErr, Status::RegExpGroupingErr,
    Status::RegExpQuantErr, Status::MatchLimitExceeded, Status::BadRegExpState,  Status::RegExpOptionsErr};

TEST(Statuses, EveryCodeHasItsCValueAndADistinctNameAndMessage) {
    EXPECT_EQ(static_cast<int>(Status::SubMatchesTruncated), zunStsSubMatchesTruncated);
    EXPECT_EQ(static_cast<int>(Status::BadLength), -15);
    EXPECT_EQ(static_cast<int>(Status::RegExpOptionsErr), -190);
    std::set<std::string> names, messages;
    for (Status s : kAllStatuses) {
        names.insert(zun::name(s));
        messages.insert(zun::message(s));
    }
    // Sets drop duplicates, so two statuses that share a name would leave fewer than 16 entries.
    EXPECT_EQ(names.size(), std::size(kAllStatuses));
    EXPECT_EQ(messages.size(), std::size(kAllStatuses));
    // The count alone would accept one status without a name, because a single "unknown status" is
    // distinct too; this check rules that out.
    EXPECT_EQ(names.count("unknown status"), 0u);
    EXPECT_STREQ(zun::name(Status::RegExpQuantErr), "zunStsRegExpQuantErr");
    // A value outside the enumeration must still give readable text, whether it is positive like
    // 1234 or negative like -1.
    EXPECT_STREQ(zun::name(static_cast<Status>(1234)), "unknown status");
    EXPECT_STREQ(zun::message(static_cast<Status>(-1)), "unknown status");
    // Evaluated while compiling, so it also requires both predicates to be usable in constant
    // expressions.
    static_assert(zun::isError(Status::NullPtr) && zun::isWarning(Status::PieceTooLong) && !zun::isError(Status::Ok));
}

TEST(Version, IsTheLibraryRecord) {
    // Compares addresses, so the C++ function has to return a reference to the C record and not a
    // copy.
    EXPECT_EQ(&zun::version(), zunchGetLibVersion());
    EXPECT_STREQ(zun::version().version, "2021.2 (r0xf3439343)");
}

TEST(Comparison, OrdersWholeStringsAndFoldsLatinCaseOnRequest) {
    EXPECT_EQ(zun::compare("abc", "abd").value, -1);
    EXPECT_EQ(zun::compare("abd", "abc").value, 1);
    // Bytes count as unsigned: 97 - 225 is -128. With signed bytes 0xE1 would be -31 and the
    // result 128, with the opposite order.
    EXPECT_EQ(zun::compare("a", "\xE1").value, -128);
    EXPECT_EQ(zun::compare("abc", "abc").value, 0);
    // A prefix orders first.
    EXPECT_LT(zun::compare("ab", "abc").value, 0);
    // Where one string is a prefix of the other only the sign is checked, so the size of the
    // result is left open.
    EXPECT_GT(zun::compare("abc", "ab").value, 0);
    EXPECT_EQ(zun::compare("", "").value, 0);
    EXPECT_EQ(zun::compareIgnoreCaseLatin("ABC", "abc").value, 0);
    // Shows that folding goes to lower case: "[" is 91 and "A" becomes 97, which gives -6. Folding
    // to upper case would give 91 - 65 = 26 and reverse the order.
    EXPECT_EQ(zun::compareIgnoreCaseLatin("[", "A").value, -6);
    EXPECT_LT(zun::compareIgnoreCaseLatin("AB", "abc").value, 0);
    EXPECT_TRUE(zun::equal("same", "same").value);
    EXPECT_FALSE(zun::equal("same", "sane").value);
    EXPECT_FALSE(zun::equal("same", "sam").value);
    EXPECT_TRUE(zun::equal("", "").value);
}

TEST(Search, FindsFirstAndLastOccurrences) {
    EXPECT_EQ(zun::find("aaa", "aa").value, 0);
    // Occurrences may overlap: "aa" starts at both 0 and 1 in "aaa", and the search from the end
    // must give 1.
    EXPECT_EQ(zun::findRev("aaa", "aa").value, 1);
    EXPECT_EQ(zun::find("ab", "abc").value, -1);
    // An empty needle counts as not found, unlike in std::string_view::find, which would return 0.
    // The status does not tell a miss from a hit, so callers compare the value with -1.
    EXPECT_EQ(zun::find("abc", "").value, -1);
    EXPECT_EQ(zun::find("hello world", 'o').value, 4);
    EXPECT_EQ(zun::findRev("hello world", 'o').value, 7);
    EXPECT_EQ(zun::find("", 'o').value, -1);
    // The second argument is a set of bytes, not a word: "o" at 4 comes before "w" at 6, and from
    // the end "o" at 7 is met first.
    EXPECT_EQ(zun::findAny("hello world", "ow").value, 4);
    EXPECT_EQ(zun::findRevAny("hello world", "ow").value, 7);
    EXPECT_EQ(zun::findAny("hello", "").value, -1);
    EXPECT_TRUE(zun::find(std::string_view(), "x").ok());  // an empty view has no data pointer
}

TEST(Lengths, BeyondTheLibrarysRangeAreRejectedWithoutTouchingData) {
    const char byte = 'x';
    // One more than an int can hold, over a single real byte. Any read beyond that byte would be
    // out of bounds, so the length has to be checked first.
    std::string_view huge(&byte, static_cast<std::size_t>(INT_MAX) + 1);
    EXPECT_EQ(zun::find(huge, "x").status, Status::BadLength);
    EXPECT_EQ(zun::find("x", huge).status, Status::BadLength);
    EXPECT_EQ(zun::hash(huge).status, Status::BadLength);
    EXPECT_EQ(zun::toUpperLatin(huge).status, Status::BadLength);
    // Both arguments are the same view, but the length error must still win over a quick answer of
    // "equal".
    EXPECT_EQ(zun::equal(huge, huge).status, Status::BadLength);
    EXPECT_FALSE(zun::find(huge, 'x').ok());
}

TEST(Hashes, MatchTheirKnownValuesForBytesAndUnits) {
    // Shift and XOR by hand: 0x61, then 0xC2 ^ 0x62 = 0xA0, then 0x140 ^ 0x63 = 0x123.
    EXPECT_EQ(zun::hash("abc").value, 0x123u);
    EXPECT_EQ(zun::hash("abc", zun::HashKind::MSCS).value, 0x0B873285u);
    // Multiply by 31 and add: (97 * 31 + 98) * 31 + 99 = 96354, which is 0x17862.
    EXPECT_EQ(zun::hash("abc", zun::HashKind::SJ2).value, 0x17862u);
    EXPECT_EQ(zun::hash(u"abc", zun::HashKind::MSCS).value, 0x0B873285u);
    // The length 4 carries the zero into the call, and this hash stops there, so the value is that
    // of "ab". The empty string below leaves the start value 5381.
    EXPECT_EQ(zun::hash(std::string_view("ab\0c", 4), zun::HashKind::MSCS).value, 0x596E26u);
    EXPECT_EQ(zun::hash(std::u16string_view(), zun::HashKind::MSCS).value, 5381u);
}

TEST(Editing, ConvertsCaseTrimsReplacesJoinsSplitsInsertsAndRemoves) {
    EXPECT_EQ(zun::toLowerLatin("Hello, World!").value, "hello, world!");
    // Only the letters a to z change; the byte 0xC0 passes through as it is.
    EXPECT_EQ(zun::toUpperLatin("Hello, \xC0World!").value, "HELLO, \xC0WORLD!");
    std::string s = "MiXeD";
    EXPECT_EQ(zun::lowerLatinInPlace(s), Status::Ok);
    EXPECT_EQ(s, "mixed");
    EXPECT_EQ(zun::upperLatinInPlace(s), Status::Ok);
    EXPECT_EQ(s, "MIXED");
    EXPECT_EQ(zun::trim("  ab c  ", ' ').value, "ab c");
    EXPECT_EQ(zun::trim("    ", ' ').value, "");
    // Trimming works from the ends inwards and stops at the first byte outside the set, so the tab
    // between "a" and "b" stays.
    EXPECT_EQ(zun::trim(" \t a\tb \t", " \t").value, "a\tb");
    EXPECT_EQ(zun::trim("xyaxyb yx", "xy", zun::TrimEnds::Start).value, "axyb yx");
    // From the end "x" and "y" go, then the space stops the trimming because it is not in the set.
    EXPECT_EQ(zun::trim("xyaxyb yx", "xy", zun::TrimEnds::End).value, "xyaxyb ");
    EXPECT_EQ(zun::replaceByte("a-b-c", '-', '+').value, "a+b+c");
    // The delimiter is passed by pointer so that it can be left out; the next join has none and
    // puts its pieces directly together.
    const char comma = ',';
    EXPECT_EQ(zun::join({"a", "", "b"}, &comma).value, "a,,b");
    EXPECT_EQ(zun::join({"ab", "cd"}).value, "abcd");
    EXPECT_EQ(zun::join({}).value, "");
    auto pieces = zun::split(",a,,b,", ',');
    ASSERT_TRUE(pieces.ok());
    // Leading and doubled delimiters produce empty pieces, but the delimiter at the very end adds
    // no piece after it.
    EXPECT_EQ(pieces.value, (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_TRUE(zun::split("", ',').value.empty());
    std::string text = "abcd";
    EXPECT_EQ(zun::insert(text, 2, "XY"), Status::Ok);
    EXPECT_EQ(text, "abXYcd");
    // The text has six bytes, so 7 lies past the end. The call must fail and leave the text
    // unchanged.
    EXPECT_EQ(zun::insert(text, 7, "!"), Status::BadLength);
    EXPECT_EQ(text, "abXYcd");
    EXPECT_EQ(zun::remove(text, 1, 3), Status::Ok);
    EXPECT_EQ(text, "acd");
    // Three bytes are left and 2 + 2 exceeds that. The range is refused as a whole, not cut down
    // to the one byte that exists.
    EXPECT_EQ(zun::remove(text, 2, 2), Status::BadLength);
    EXPECT_EQ(text, "acd");
}

TEST(Editing, InsertsTextTakenFromTheStringItself) {
    // The string grows before the library copies the text in, so a view of the
    // string itself must survive its reallocation.
    const std::string start = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    // With 40 characters in the string, the rows insert the whole string into its own middle, a
    // later part at the front, the last character at the end, and nothing at all. Index 40 equals
    // the size and is valid: it appends.
    struct Case {
        std::size_t index, from, count;
    } cases[] = {{5, 0, 40}, {0, 10, 20}, {40, 39, 1}, {20, 0, 0}};
    for (const Case& c : cases) {
        std::string s = start;
        // Asks for the spare capacity to be dropped, so that the insertion is likely to move the
        // string to new memory while the view still points into the old.
        s.shrink_to_fit();
        // Built from the untouched start string, since s changes during the call.
        std::string expected = start.substr(0, c.index) + start.substr(c.from, c.count) + start.substr(c.index);
        EXPECT_EQ(zun::insert(s, c.index, std::string_view(s).substr(c.from, c.count)), Status::Ok);
        EXPECT_EQ(s, expected) << "index " << c.index << " from " << c.from;
    }
}

TEST(Editing, SplitsIntoPiecesThatHoldOnlyTheirOwnBytes) {
    // Every piece gets room for itself, not for the whole source: splitting n
    // bytes into k pieces takes memory in n + k, not n * k.
    std::string src;
    // Each piece ends with its own comma, so 4000 rounds give exactly 4000 pieces and no empty one
    // at the end.
    for (int i = 0; i < 4000; i++) src += (i % 7 == 0) ? "long piece," : "ab,";
    auto pieces = zun::split(src, ',');
    ASSERT_TRUE(pieces.ok());
    ASSERT_EQ(pieces.value.size(), 4000u);
    std::size_t held = 0;
    for (std::size_t k = 0; k < pieces.value.size(); k++) {
        EXPECT_EQ(pieces.value[k], k % 7 == 0 ? "long piece" : "ab");
        held += pieces.value[k].capacity();
    }
    // The 16 bytes per piece leave room for the minimum capacity a std::string may have. Here the
    // bound is 16576 + 64000 = 80576 bytes, while room for the whole source in each piece would
    // take over 66 million.
    EXPECT_LE(held, src.size() + 16 * pieces.value.size());
    auto tail = zun::split("a,,bc", ',');
    EXPECT_EQ(tail.value, (std::vector<std::string>{"a", "", "bc"}));
}

TEST(Conversion, GivesTheKnownUnitsAndBytes) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    auto units = zun::utf8ToUtf16(text);
    ASSERT_TRUE(units.ok());
    // Characters of one, two, three and four bytes. The last is U+1F600: less 0x10000 it is
    // 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
    EXPECT_EQ(units.value, (std::u16string{0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    auto swapped = zun::utf8ToUtf16(text, zun::ByteOrder::Big);
    // The bytes are swapped within each unit, 0x20AC to 0xAC20, while the two halves of the pair
    // keep their order.
    EXPECT_EQ(swapped.value, (std::u16string{0x4100, 0xE900, 0xAC20, 0x3DD8, 0x00DE}));
    EXPECT_EQ(zun::utf16ToUtf8(units.value).value, text);
    EXPECT_EQ(zun::utf16ToUtf8(swapped.value, zun::ByteOrder::Big).value, text);
    // A lone surrogate is no error: it is encoded like any other three-byte value.
    EXPECT_EQ(zun::utf16ToUtf8(std::u16string{0xDC00}).value, "\xED\xB0\x80");
    // The overlong form of zero is not decoded; each of its bytes becomes a unit of its own.
    EXPECT_EQ(zun::utf8ToUtf16("\xC0\x80").value, (std::u16string{0xC0, 0x80}));
    EXPECT_TRUE(zun::utf8ToUtf16("").value.empty());
}

#if defined(ZUNCH_HPP_HAS_SPAN)
TEST(Spans, WorkLikeTheStringViewForms) {
    const std::uint8_t hay[] = {1, 2, 3, 1, 2, 3};
    const std::uint8_t needle[] = {2, 3};
    EXPECT_EQ(zun::find(std::span<const std::uint8_t>(hay), std::span<const std::uint8_t>(needle)).value, 1);
    EXPECT_EQ(zun::findRev(std::span<const std::uint8_t>(hay), std::span<const std::uint8_t>(needle)).value, 4);
    const std::uint16_t units[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(zun::hash(std::span<const std::uint16_t>(units), zun::HashKind::SJ2).value, 0x17862u);
    std::uint8_t word[] = {'a', 'B', 0xE0};
    EXPECT_EQ(zun::upperLatinInPlace(std::span<std::uint8_t>(word)), Status::Ok);
    EXPECT_EQ(word[0], 'A');
    EXPECT_EQ(word[2], 0xE0);
}

TEST(Spans, ConvertIntoFixedBuffersAndResume) {
    const std::uint8_t smile[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
    // Room for two units, while the input needs three: one for "a" and a pair for the four-byte
    // character.
    std::uint16_t out[2];
    auto first = zun::convert(std::span<const std::uint8_t>(smile), std::span<std::uint16_t>(out));
    ASSERT_TRUE(first.ok());
    // The pair does not fit after "a": the conversion stops between characters.
    EXPECT_EQ(first.value.consumed, 1u);
    EXPECT_EQ(first.value.written, 1u);
    // Resumes at the count consumed by the first call and reuses the buffer from its start.
    // Stopping between characters is what makes this possible without any kept state.
    auto rest = zun::convert(std::span<const std::uint8_t>(smile).subspan(1), std::span<std::uint16_t>(out));
    EXPECT_EQ(rest.value.consumed, 4u);
    EXPECT_EQ(rest.value.written, 2u);
    EXPECT_EQ(out[0], 0xD83D);
    // Exactly the three bytes that 0x20AC needs, so a full buffer must not count as too small.
    std::uint8_t bytes[3];
    const std::uint16_t euro[] = {0x20AC};
    auto back = zun::convert(std::span<const std::uint16_t>(euro), std::span<std::uint8_t>(bytes));
    EXPECT_EQ(back.value.written, 3u);
    EXPECT_EQ(bytes[0], 0xE2);
}
#endif

}  // namespace
