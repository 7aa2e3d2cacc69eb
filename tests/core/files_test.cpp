// The atomic write under the JSON documents and the saved scripts.

#include "support.h"

#include "tvbase/files.h"

namespace {

namespace fs = std::filesystem;
using core_test::read_bytes;
using core_test::TempDir;
using core_test::write_bytes;

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    write_bytes(path, "earlier");
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(read_bytes(path), "later");
    EXPECT_FALSE(fs::exists(dir.path() / "out.ps1.tmp"));
}

TEST(WriteFileAtomically, LeavesAloneWhatStandsAtTheTemporaryName) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    write_bytes(path, "earlier");
    fs::create_directory(dir.path() / "out.ps1.tmp");

    EXPECT_THROW(tvbase::write_file_atomically(path, "later"), fs::filesystem_error);
    EXPECT_EQ(read_bytes(path), "earlier");
    EXPECT_TRUE(fs::is_directory(dir.path() / "out.ps1.tmp"));
}

TEST(WriteFileAtomically, ADirectoryAtThePathFailsAndRemovesTheTemporary) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    fs::create_directory(path);
    write_bytes(path / "inside", "kept");

    try {
        tvbase::write_file_atomically(path, "later");
        ADD_FAILURE() << "the write into a directory's place succeeded";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), path);
        EXPECT_TRUE(error.code());
    }
    EXPECT_EQ(read_bytes(path / "inside"), "kept");
    EXPECT_FALSE(fs::exists(dir.path() / "out.ps1.tmp"));
}

} // namespace
