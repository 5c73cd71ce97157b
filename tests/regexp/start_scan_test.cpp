// The start scanner's byte search: on every subject length around the
// 16-byte steps and at the end of a guarded buffer, the first byte it stops
// at is the first that may begin a match (an ASCII member, or with high
// members any byte of 0x80 and more), and no member before it is skipped.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regexp/match_support.h"
#include "regexp/prepared.h"
#include "regexp/start_filter.h"

namespace {

// The first position of s whose byte the vector scan must stop at.
int firstPassing(const zun::RegExpStartFilter& f, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t b = uint8_t(s[i]);
        if (f.member[b] != 0 || (b >= 0x80 && f.highMembers)) return int(i);
    }
    return int(s.size());
}

TEST(StartScan, FilterByteSearchStopsAtTheFirstPossibleStart) {
    static const char* const patterns[] = {"[0-9]+", "\\d", "[a-f]x", "[\\x{E9}0-9]", "\\w+ly", "[A-Z][a-z]", "[^a-z]b",
                                           "(?i)[k]", "\\s"};
    static const char alphabet[] = "abcdxyzAZ09 _\n\xC3\xA9\xA9k\x80\xFF";
    std::mt19937 rng(16);
    for (const char* pattern : patterns) {
        zuntest::Compiled re(pattern);
        ASSERT_EQ(re.status(), zunStsOk) << pattern;
        for (int utf8 = 0; utf8 <= 1; ++utf8) {
            const zun::RegExpStartFilter& filter = zun::regexpPrepared(re.state())->filter[utf8];
            if (filter.kind != zun::RE_FILTER_BYTES) continue;
            for (int len = 0; len <= 80; ++len) {
                for (int k = 0; k < 20; ++k) {
                    std::string s(size_t(len), 'a');
                    // Sparse passing bytes, so that every lane and the tail are reached.
                    for (char& c : s) c = rng() % 8 ? 'q' : alphabet[rng() % (sizeof alphabet - 1)];
                    zuntest::GuardedBuffer buffer(s.size() + 1);
                    const uint8_t* p = buffer.placeAtEnd(s.data(), s.size());
                    ASSERT_EQ(zun::regexpFindFilterByte(&filter, p, len), firstPassing(filter, s))
                        << pattern << " utf8 " << utf8 << " length " << len;
                }
            }
        }
    }
}

}  // namespace
