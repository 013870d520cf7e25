#include <gtest/gtest.h>

#include <locale>

int main(int argc, char** argv) {
#ifndef _WIN32
    // File names beyond ASCII are converted to the file system's UTF-8 by the global locale.
    std::locale::global(std::locale("C.UTF-8"));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
