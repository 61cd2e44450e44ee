// The main program of every test program: the tests, and every program they start, get
// per-user folders of their own in the build tree, so that no test reads or writes the
// configuration or the data of the user who runs it.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("XDG_CONFIG_HOME", GLYPHER_TEST_HOME "/config", 1);
    ::setenv("XDG_DATA_HOME", GLYPHER_TEST_HOME "/data", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
