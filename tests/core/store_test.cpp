// The per-user data directory: where it goes, and that it never falls back
// somewhere else. HOME and APPDATA point into scratch directories throughout.

#include "support.h"

#include "tvbase/core/files.h"
#include "tvbase/core/store.h"

namespace {

namespace fs = std::filesystem;
using core_test::ScopedEnv;
using core_test::TempDir;
using tvbase::store;

class Store : public ::testing::Test {
  protected:
    TempDir home_;
    TempDir appdata_;
#ifdef _WIN32
    ScopedEnv home_env_{"USERPROFILE", tvbase::path_utf8(home_.path())};
#else
    ScopedEnv home_env_{"HOME", tvbase::path_utf8(home_.path())};
#endif
};

TEST_F(Store, WithoutAppdataUsesTheHomeDirectory) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    const fs::path expected = home_.path() / "Tarnvale" / "notes";
    EXPECT_EQ(store("notes"), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(Store, WithAnEmptyAppdataUsesTheHomeDirectory) {
    ScopedEnv appdata("APPDATA", "");
    EXPECT_EQ(store("notes"), home_.path() / "Tarnvale" / "notes");
}

TEST_F(Store, WithAppdataUsesIt) {
    ScopedEnv appdata("APPDATA", tvbase::path_utf8(appdata_.path()));
    const fs::path expected = appdata_.path() / "Tarnvale" / "notes";
    EXPECT_EQ(store("notes"), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_FALSE(fs::exists(home_.path() / "Tarnvale"));
}

TEST_F(Store, AnExistingDirectoryIsFine) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    const fs::path first = store("notes");
    fs::create_directories(first / "kept");
    EXPECT_EQ(store("notes"), first);
    EXPECT_TRUE(fs::is_directory(first / "kept"));
}

TEST_F(Store, KeepsAProductNameOutsideAscii) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    const fs::path dir = store("Caf\xC3\xA9");
    EXPECT_EQ(tvbase::path_utf8(dir.filename()), "Caf\xC3\xA9");
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(Store, FailsWhenAFileStandsWhereTheProductFolderBelongs) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    fs::create_directories(home_.path() / "Tarnvale");
    core_test::write_bytes(home_.path() / "Tarnvale" / "notes", "a file");
    EXPECT_THROW(store("notes"), fs::filesystem_error);
    EXPECT_EQ(core_test::read_bytes(home_.path() / "Tarnvale" / "notes"), "a file");
}

TEST_F(Store, FailsWhenAFileStandsWhereTheFamilyFolderBelongs) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    core_test::write_bytes(home_.path() / "Tarnvale", "a file");
    EXPECT_THROW(store("notes"), fs::filesystem_error);
}

TEST_F(Store, FailsRatherThanFallingBackWhenAppdataCannotBeUsed) {
    core_test::write_bytes(appdata_.path() / "file", "a file");
    ScopedEnv appdata("APPDATA", tvbase::path_utf8(appdata_.path() / "file" / "below"));
    EXPECT_THROW(store("notes"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(home_.path() / "Tarnvale"));
}

class NotOneFolderName : public Store, public ::testing::WithParamInterface<std::string> {};

TEST_P(NotOneFolderName, IsRefusedAndNothingIsMade) {
    ScopedEnv appdata("APPDATA", tvbase::path_utf8(appdata_.path()));
    EXPECT_THROW(store(GetParam()), fs::filesystem_error);
    EXPECT_TRUE(fs::is_empty(appdata_.path()));
    EXPECT_TRUE(fs::is_empty(home_.path()));
}

INSTANTIATE_TEST_SUITE_P(Products, NotOneFolderName,
                         ::testing::Values("", ".", "..", "a/b", "/absolute", "../escape"));

} // namespace
