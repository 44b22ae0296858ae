/*
 * Joins folder and name pairs and expects a slash to be added unless the folder already ends in
 * one, even with an empty side.
 */
#include "foundation/CombinePath.h"

#include <gtest/gtest.h>

TEST(CombinePath, ExactlyOneSlashFromTheFolderSide)
{
    const char* cases[][3] = {
        { "/opt/lumora", "Bin", "/opt/lumora/Bin" },
        { "/opt/lumora/", "Bin", "/opt/lumora/Bin" },
        { "", "Bin", "/Bin" },
        { "/", "x.ini", "/x.ini" },
        { "/a", "", "/a/" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CombinePath(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}
