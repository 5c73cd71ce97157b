/*
 * Checks the version record that zunchGetLibVersion returns: repeated calls must give the same
 * address, and the numbers, the four CPU bytes and the texts must match exactly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "zunch.h"

TEST(Version, RecordIsConstantAndComplete) {
    const ZunLibVersion* v = zunchGetLibVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, zunchGetLibVersion());
    EXPECT_EQ(v->major, 2021);
    EXPECT_EQ(v->minor, 2);
    EXPECT_EQ(v->majorBuild, 0);
    EXPECT_EQ(v->build, 0xF3439343u);
    EXPECT_EQ(std::memcmp(v->targetCpu, "n8\0\0", 4), 0);
    EXPECT_STREQ(v->name, "zunCH Vesk (n8)");
    EXPECT_STREQ(v->version, "2021.2 (r0xf3439343)");
    EXPECT_STREQ(v->buildDate, "Feb 26 2021");
}
