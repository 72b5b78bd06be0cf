#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The ANSI code page follows the user's locale; the tests expect 1252
    // unless they set their own, whatever locale the developer runs them in
    // (the command tests' children inherit it).
    setenv("PSUI_ACP", "1252", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
