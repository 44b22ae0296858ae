/*
 * Checks loading a library and finding functions by name, with the C library as the one sure to be
 * there; failure has to show as false and a null pointer.
 */
#include "platform/SharedLibrary.h"

#include <cstddef>
#include <gtest/gtest.h>

using namespace platform;

TEST(SharedLibrary, FindsTheFunctionsOfALibraryByName)
{
    const TSharedLibrary library("libc.so.6");
    ASSERT_TRUE(library.IsLoaded());
    size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(library.Resolve(length, "strlen"));
    EXPECT_EQ(length("design"), 6u);
    // A name the library lacks leaves the pointer empty.
    ASSERT_FALSE(library.Resolve(length, "lumoraNoSuchFunction"));
    EXPECT_EQ(length, nullptr);
}

TEST(SharedLibrary, AMissingLibraryGivesNoFunctions)
{
    for (const char* name : { "liblumora-no-such-library.so.1", "", static_cast<const char*>(nullptr) }) {
        const TSharedLibrary library(name);
        EXPECT_FALSE(library.IsLoaded());
        // Starts non-null, so the check below proves that Resolve clears the pointer even when no
        // library is loaded.
        int (*function)() = reinterpret_cast<int (*)()>(1);
        EXPECT_FALSE(library.Resolve(function, "strlen"));
        EXPECT_EQ(function, nullptr);
        EXPECT_EQ(library.Symbol(nullptr), nullptr);
    }
}
