#include "tvbase/version.h"

#include <gtest/gtest.h>

namespace {

// The version comes from CMake's project version, not from a copy of it.
TEST(Version, IsTheProjectVersion) {
    EXPECT_EQ(tvbase::VERSION, TV_PROJECT_VERSION);
}

} // namespace
