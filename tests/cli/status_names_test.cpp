// The C status helper gives the names and messages of the C++ layer for
// every code, and "unknown status" for the rest.
#include <gtest/gtest.h>

#include <zunch.hpp>

#include <string>

extern "C" const char* statusNameFromC(int s);
extern "C" const char* statusMessageFromC(int s);

namespace {

TEST(StatusNames, TheCHelperAgreesWithTheCppLayerForEveryCode) {
    int known = 0;
    for (int code = -300; code <= 300; ++code) {
        const zun::Status s = zun::toStatus(static_cast<ZunStatus>(code));
        EXPECT_STREQ(statusNameFromC(code), zun::name(s)) << code;
        EXPECT_STREQ(statusMessageFromC(code), zun::message(s)) << code;
        if (std::string(statusNameFromC(code)) != "unknown status") ++known;
    }
    EXPECT_EQ(known, 16);
    EXPECT_STREQ(statusNameFromC(zunStsMatchLimitExceeded), "zunStsMatchLimitExceeded");
    EXPECT_STREQ(statusNameFromC(7), "unknown status");
}

}  // namespace
