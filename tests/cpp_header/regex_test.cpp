// zun::Regex: compile errors, first match, every match with groups, the
// replacement that grows its output, and one Regex searched by many threads.
#include <gtest/gtest.h>

#include <zunch.hpp>

#include <string>
#include <thread>
#include <vector>

namespace {

using zun::Status;

// Place of one whole match, comparable so that EXPECT_EQ works on vectors of spans. An empty match
// still counts as an entry: {4, 0} means a match of no characters at 4.
struct Span {
    std::size_t pos, len;
    bool operator==(const Span& o) const { return pos == o.pos && len == o.len; }
};

// Drops the groups and keeps the order of the matches, so a test can state the expected result as
// a plain list of spans.
std::vector<Span> wholeMatches(const std::vector<zun::Match>& ms) {
    std::vector<Span> out;
    for (const zun::Match& m : ms) out.push_back({m.position(), m.length()});
    return out;
}

TEST(RegexCompile, ReportsStatusAndOffsetOfAPatternError) {
    struct Case {
        const char* pattern;
        const char* options;
        Status status;
        int offset;
    } cases[] = {{"a**", "", Status::RegExpQuantErr, 2},
                 {"(a", "", Status::RegExpGroupingErr, 2},
                 {"\\1", "", Status::RegExpBackRefErr, 1},
                 {"a{1,70000}", "", Status::RegExpQuantErr, 4},
                 {"abc", "y", Status::RegExpOptionsErr, 0}};
    // The offset points at the place where compiling gave up: 2 is the second star of "a**", 4 is
    // the first digit of 70000, and an unclosed group gives the pattern length, 2 for "(a". A bad
    // option letter gives 0.
    for (const Case& c : cases) {
        zun::Regex re(c.pattern, c.options);
        EXPECT_FALSE(re.ok()) << c.pattern;
        EXPECT_EQ(re.status(), c.status) << c.pattern;
        EXPECT_EQ(re.errorOffset(), c.offset) << c.pattern;
        // A Regex that failed to compile can still be called; the search reports the bad state
        // instead of matching.
        EXPECT_EQ(re.search("aaa").status, Status::BadRegExpState);
    }
    zun::Regex good("a+", "gimsx");
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.errorOffset(), -1);
    // An inner zero byte would cut the zero-terminated pattern.
    zun::Regex cut(std::string_view("a\0b", 3));
    // The explicit length 3 keeps the zero inside the view, where a plain literal would end at it.
    // The reported offset 1 is the index of that zero.
    EXPECT_EQ(cut.status(), Status::BadArg);
    EXPECT_EQ(cut.errorOffset(), 1);
}

TEST(RegexSearch, GivesTheLeftmostMatchWithEveryGroup) {
    zun::Regex re("(\\w+)@(\\w+)(!)?");
    std::string subject = "mail me@here now";
    auto m = re.search(subject);
    ASSERT_TRUE(m.ok());
    // The size is the whole match plus three groups, and it counts the optional "(!)?" even though
    // that group took no part.
    ASSERT_EQ(m.value.size(), 4u);
    EXPECT_EQ(m.value.str(), "me@here");
    // "mail" occupies 0 to 3 but no "@" follows it, so the leftmost start that works is the "m" at
    // 5.
    EXPECT_EQ(m.value.position(), 5u);
    EXPECT_EQ(m.value[1], "me");
    EXPECT_EQ(m.value[2], "here");
    EXPECT_FALSE(m.value.matched(3));
    // A group that took no part has npos as its position, which sets it apart from a group that
    // matched empty text.
    EXPECT_EQ(m.value.position(3), std::string_view::npos);
    EXPECT_TRUE(re.search("nothing here").value.empty());
    // "g" among the options does not change search(): still the first match.
    zun::Regex global("(a)(b)", "g");
    auto first = global.search("xabab");
    EXPECT_EQ(first.value.size(), 3u);
    EXPECT_EQ(first.value.position(), 1u);
}

TEST(RegexMatchAll, ReportsEveryMatchWithItsGroups) {
    zun::Regex re("(a)(b)");
    auto all = re.matchAll("abab");
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(all.value[k].str(), "ab");
        // Match k starts at 2k, so its second group "b" lies at 2k + 1. Positions count from the
        // start of the subject, not from the previous match.
        EXPECT_EQ(all.value[k].position(), 2 * k);
        EXPECT_EQ(all.value[k][1], "a");
        EXPECT_EQ(all.value[k].position(2), 2 * k + 1);
    }
}

TEST(RegexMatchAll, FindsEmptyMatchesAndKeepsTheContextOfTheWholeSubject) {
    // At 0 the "b" allows only an empty match, at 1 the star takes "aaa", and at the end, 4, one
    // more empty match is found. The scan has to move on after an empty match or it would stay at
    // 0.
    EXPECT_EQ(wholeMatches(zun::Regex("a*").matchAll("baaa").value), (std::vector<Span>{{0, 0}, {1, 3}, {4, 0}}));
    // Look-behind and word boundaries see the text before each match.
    EXPECT_EQ(wholeMatches(zun::Regex("(?<=a)b").matchAll("abab").value), (std::vector<Span>{{1, 1}, {3, 1}}));
    // The "x" at 3 follows another "x", so no word boundary lies there. Searching the rest of the
    // text as a subject of its own would wrongly report it.
    EXPECT_EQ(wholeMatches(zun::Regex("\\bx").matchAll("x xx").value), (std::vector<Span>{{0, 1}, {2, 1}}));
    // "\G" refers to the start of the subject.
    EXPECT_EQ(wholeMatches(zun::Regex("\\Gx").matchAll("xxx").value), (std::vector<Span>{{0, 1}}));
    // An empty subject still has one position to try: "x*" matches there once, while "x" finds
    // nothing.
    EXPECT_EQ(wholeMatches(zun::Regex("x*").matchAll("").value), (std::vector<Span>{{0, 0}}));
    EXPECT_TRUE(zun::Regex("x").matchAll("").value.empty());
}

TEST(RegexMatchAll, IsNotLimitedByAnyRecordArray) {
    std::string subject;
    for (int i = 0; i < 5000; ++i) subject += "k=v;";
    auto all = zun::Regex("(\\w)=(\\w)").matchAll(subject);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value.size(), 5000u);
    // The subject has 20000 bytes and ends in "k=v;", so the second group of the last match is the
    // "v" at 19998.
    EXPECT_EQ(all.value.back().position(2), subject.size() - 2);
}

TEST(RegexReplace, ReplacesTheFirstOrEveryMatchAndGrowsItsOutput) {
    zun::Regex re("(b+)");
    EXPECT_EQ(re.replace("abbbcb", "[$1]", zun::ReplaceMode::First).value, "a[bbb]cb");
    // Without a mode argument every match is replaced; the call above stops after "bbb" and leaves
    // the last "b" as it was.
    EXPECT_EQ(re.replace("abbbcb", "[$1]").value, "a[bbb]c[b]");
    EXPECT_EQ(re.replace("abbbc", "$&$&").value, "abbbbbbc");
    EXPECT_EQ(re.replace("xyz", "-").value, "xyz");
    std::string big(10000, 'R');
    std::string subject;
    for (int i = 0; i < 50; ++i) subject += "ab";
    auto out = re.replace(subject, big);
    ASSERT_TRUE(out.ok());
    // The 100-byte subject keeps its 50 "a" bytes, and each "b" becomes 10000 bytes, which makes
    // 500050. The output is thus far larger than the subject, and its size has to come from the
    // matches and the format.
    EXPECT_EQ(out.value.size(), 50 * (1 + big.size()));
    // "x*" matches empty at 0, 1, 2 and 3, so four dashes go in and the unmatched letters are
    // copied between them.
    EXPECT_EQ(zun::Regex("x*").replace("abc", "-").value, "-a-b-c-");
    // Every match in the context of the whole subject.
    EXPECT_EQ(zun::Regex("(?<=a)b").replace("abab", "B").value, "aBaB");
}

TEST(RegexReplace, HandlesAnEmptySubjectAndReportsFormatErrors) {
    EXPECT_EQ(zun::Regex("x*").replace("", "<\\$1$&>").value, "<>");
    EXPECT_EQ(zun::Regex("x").replace("", "-").value, "");
    // An unusable "$" in the format is an error of its own, reported even for an empty subject.
    // "$0" is refused as well; the whole match is written "$&".
    EXPECT_EQ(zun::Regex("x*").replace("", "$x").status, Status::RegExpBackRefErr);
    EXPECT_EQ(zun::Regex("a").replace("abc", "$0").status, Status::RegExpBackRefErr);
    EXPECT_EQ(zun::Regex("a").replace("abc", "$").status, Status::RegExpBackRefErr);
    // The compile failure of the Regex surfaces here as a status, as it does for search().
    EXPECT_EQ(zun::Regex("a(").replace("abc", "b").status, Status::BadRegExpState);
}

TEST(RegexSettings, MatchLimitAndSubjectFormatApplyToEverySearch) {
    // A run of "a" can be divided into ones and twos in a huge number of ways. With no "b" or "c"
    // in the subject each attempt must fail, so backtracking soon passes a limit of 40.
    zun::Regex re("(?:a|aa)*[bc]");
    std::string subject(3000, 'a');
    EXPECT_EQ(re.setMatchLimit(40), Status::Ok);
    EXPECT_EQ(re.search(subject).status, Status::MatchLimitExceeded);
    EXPECT_EQ(re.matchAll(subject).status, Status::MatchLimitExceeded);
    EXPECT_EQ(re.replace(subject, "x").status, Status::MatchLimitExceeded);
    EXPECT_EQ(re.setMatchLimit(-1), Status::BadLength);

    // As UTF-8 text no attempt starts inside "\xC3\xA9"; as bytes one does.
    zun::Regex continuation("[\\x80-\\xBF]");
    EXPECT_TRUE(continuation.search("caf\xC3\xA9").value.empty());
    EXPECT_EQ(continuation.setFormat(zun::SubjectFormat::Bytes), Status::Ok);
    // The bytes of "caf" are 0 to 2 and 0xC3 is at 3, outside the class. The match is 0xA9 at 4,
    // which can be a start only when the subject is taken as bytes.
    EXPECT_EQ(continuation.search("caf\xC3\xA9").value.position(), 4u);
    EXPECT_EQ(continuation.matchAll("caf\xC3\xA9").value.size(), 1u);
}

TEST(RegexOwnership, AMovedRegexKeepsWorking) {
    zun::Regex a("c(a)t");
    zun::Regex b(std::move(a));
    EXPECT_EQ(b.search("concat").value[1], "a");
    zun::Regex c;
    // A default-constructed Regex holds no usable pattern, yet it must be a valid target for the
    // move assignment below.
    EXPECT_FALSE(c.ok());
    c = std::move(b);
    EXPECT_EQ(c.matchAll("cat cat").value.size(), 2u);
    EXPECT_NE(c.native(), nullptr);
}

TEST(RegexSearch, FindsGroupsBeyondTheFirstThirtyTwo) {
    std::string pattern;
    // Each group takes one character, so group 40 sits at 39. The result has 41 entries with the
    // whole match, and five of the 45 characters stay unused.
    for (int i = 0; i < 40; ++i) pattern += "(.)";
    const zun::Regex re(pattern);
    const std::string subject(45, 'x');
    const auto m = re.search(subject);
    ASSERT_TRUE(m.ok());
    ASSERT_EQ(m.value.size(), 41u);
    EXPECT_EQ(m.value.position(40), 39u);
}

// Everything a thread asks of one shared, const Regex, as text.
std::string sharedWork(const zun::Regex& re, const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        // The groups are read only if the match is not empty; a line without a match adds "-"
        // instead. For "k0=k0 and x=y, ab=ab" the result is "k0,k0|2<k0k0> and x=y, <abab>", since
        // "x=y" fits neither digits nor the back-reference.
        const auto m = re.search(line);
        out += m.value.empty() ? "-" : std::string(m.value[1]) + "," + std::string(m.value[2]);
        out += '|';
        out += std::to_string(re.matchAll(line).value.size());
        out += re.replace(line, "<$2$1>").value;
        out += '\n';
    }
    return out;
}

TEST(RegexThreads, OneRegexSearchedByManyThreadsGivesTheSingleThreadedResults) {
    const zun::Regex re("(\\w+)=(\\d+|\\1)");
    ASSERT_TRUE(re.ok());
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back("k" + std::to_string(i % 7) + "=" + (i % 3 ? std::to_string(i) : "k" + std::to_string(i % 7)) +
                        " and x=y, ab=ab" + std::string(size_t(i % 5), ' '));
    // The single-threaded run comes first and gives the text that each thread has to reproduce.
    const std::string expected = sharedWork(re, lines);
    ASSERT_NE(expected.find("k0,k0|"), std::string::npos);  // a back-reference took part
    // Sized before the threads start, so the vector does not reallocate under them. Each thread
    // writes only its own element, and the Regex and the lines are shared without a lock.
    std::vector<std::string> got(12);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run;
    // the rest is captured by reference and outlives them.
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) got[t] += sharedWork(re, lines);
        });
    // All threads must be joined before their strings are read. Each string then holds three
    // rounds, hence three copies of the expected text.
    for (std::thread& th : threads) th.join();
    for (const std::string& g : got) EXPECT_EQ(g, expected + expected + expected);
}

}  // namespace
