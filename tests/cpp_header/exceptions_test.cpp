// zunch.hpp with ZUNCH_HPP_EXCEPTIONS: errors are thrown, warnings returned.
#define ZUNCH_HPP_EXCEPTIONS 1
#include <gtest/gtest.h>

#include <zunch.hpp>

#include <climits>

namespace {

TEST(Exceptions, CarryStatusAndOffsetOfAPatternError) {
    try {
        zun::Regex re("ab(c");
        // Reached only if the constructor returns normally, which would otherwise skip every check
        // in the handler and pass.
        FAIL() << "no exception";
    } catch (const zun::Error& e) {
        EXPECT_EQ(e.status(), zun::Status::RegExpGroupingErr);
        EXPECT_EQ(e.offset(), 4);
        EXPECT_STREQ(e.what(), zun::message(zun::Status::RegExpGroupingErr));
    }
}

TEST(Exceptions, AreThrownForErrorsAndNotOnSuccess) {
    const char byte = 0;
    // The view claims INT_MAX + 1 bytes over a single real one, so the length must be refused
    // before the data is read. Writing 1u keeps the sum unsigned, where an int sum would overflow.
    EXPECT_THROW(zun::find(std::string_view(&byte, 1u + INT_MAX), "x"), zun::Error);
    zun::Regex re("a");
    EXPECT_THROW(re.setMatchLimit(-5), zun::Error);
    EXPECT_THROW(re.replace("abc", "$x"), zun::Error);
    EXPECT_NO_THROW(re.search("bab"));
    EXPECT_EQ(re.search("bab").value.position(), 1u);
}

}  // namespace
