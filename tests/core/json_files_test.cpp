// JSON documents on disk: load_json's fallbacks and save_json's promise that
// a failed write leaves the earlier document complete.

#include "support.h"
#include "tests/shared/file_size_cap.h"

#include "tvbase/core/files.h"

#include <limits>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using core_test::names_in;
using core_test::read_bytes;
using core_test::same;
using core_test::same_document;
using core_test::TempDir;
using core_test::write_bytes;
using tvbase::Document;
using tvbase::load_json;
using tvbase::save_json;

using Names = std::set<std::string>;

TEST(LoadJson, AMissingFileGivesANewEmptyObject) {
    TempDir dir;
    const Document doc = load_json(dir.path() / "missing.json");
    EXPECT_TRUE(doc.is_object());
    EXPECT_TRUE(doc.empty());
}

class FallbackOfMissingFile : public ::testing::TestWithParam<Document> {};

TEST_P(FallbackOfMissingFile, IsReturnedEvenWhenEmptyOrFalse) {
    TempDir dir;
    EXPECT_TRUE(same(load_json(dir.path() / "missing.json", GetParam()), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, FallbackOfMissingFile,
                         ::testing::Values(Document::array(), Document(false), Document(0),
                                           Document(""), Document(nullptr),
                                           Document({{"list", {1, 2}}})));

struct FileCase {
    const char* name;
    std::string bytes;

    friend void PrintTo(const FileCase& item, std::ostream* out) { *out << item.name; }
};

class UnreadableFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(UnreadableFile, GivesTheFallback) {
    TempDir dir;
    const fs::path path = dir.path() / "doc.json";
    write_bytes(path, GetParam().bytes);
    EXPECT_TRUE(same(load_json(path, Document::array()), Document::array()));
    const Document without_fallback = load_json(path);
    EXPECT_TRUE(without_fallback.is_object() && without_fallback.empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, UnreadableFile,
                         ::testing::Values(FileCase{"empty", ""},
                                           FileCase{"byte_order_mark", "\xEF\xBB\xBF{\"a\": 1}"},
                                           FileCase{"not_utf8", "{\"a\": \"\xFF\"}"},
                                           FileCase{"truncated", "{\r\n  \"a\": [\r\n    1,"},
                                           FileCase{"garbage_after", "{\"a\": 1} {"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LoadJson, ADirectoryGivesTheFallback) {
    TempDir dir;
    EXPECT_TRUE(same(load_json(dir.path(), Document(false)), Document(false)));
}

TEST(LoadJson, AFileBeyondTheSizeCapGivesTheFallback) {
    TempDir dir;
    const fs::path path = dir.path() / "huge.json";
    // A valid document one byte longer than the cap: spaces after "[]".
    write_bytes(path, "[]" + std::string(tvbase::MAX_JSON_FILE_BYTES - 1, ' '));
    EXPECT_TRUE(same(load_json(path, Document(false)), Document(false)));
}

TEST(LoadJson, AFileAtTheSizeCapReads) {
    TempDir dir;
    const fs::path path = dir.path() / "big.json";
    write_bytes(path, "[]" + std::string(tvbase::MAX_JSON_FILE_BYTES - 2, ' '));
    EXPECT_TRUE(same(load_json(path, Document(false)), Document::array()));
}

TEST(LoadJson, NumbersBeyondTheRangeOfADoubleReadAsTheNearestDouble) {
    TempDir dir;
    const fs::path path = dir.path() / "numbers.json";
    write_bytes(path, "{\"big\": 1e400, \"negative\": -1e400, \"tiny\": 1e-400, "
                      "\"wide\": 123456789012345678901234567890}");
    const Document doc = load_json(path, Document(false));
    ASSERT_TRUE(doc.is_object()) << doc.dump();
    EXPECT_EQ(doc["big"].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(doc["negative"].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(same(doc["tiny"], Document(0.0)));
    EXPECT_TRUE(same(doc["wide"], Document(1.2345678901234568e29)));
}

#ifndef _WIN32
TEST(LoadJson, AFifoGivesTheFallbackWithoutWaitingForAWriter) {
    TempDir dir;
    const fs::path path = dir.path() / "pipe.json";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_TRUE(core_test::finishes_within(
        10, [&] { return same_document(load_json(path, Document(false)), Document(false)); }));
}

TEST(LoadJson, AnEndlessDeviceGivesTheFallback) {
    if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
    EXPECT_TRUE(core_test::finishes_within(10, [] {
        return same_document(load_json("/dev/zero", Document(false)), Document(false));
    }));
}
#endif

TEST(LoadJson, AFileHoldingNullReadsAsNullNotAsTheFallback) {
    TempDir dir;
    write_bytes(dir.path() / "null.json", "null");
    EXPECT_TRUE(load_json(dir.path() / "null.json", Document::array()).is_null());
}

TEST(LoadJson, AFileWithLineFeedsReads) {
    TempDir dir;
    write_bytes(dir.path() / "lf.json", "{\n  \"a\": [\n    NaN\n  ]\n}\n");
    const Document doc = load_json(dir.path() / "lf.json", Document::array());
    ASSERT_TRUE(doc.is_object());
    EXPECT_TRUE(std::isnan(doc["a"][0].get<double>()));
}

TEST(SaveJson, WritesNonAsciiAsEscapesAndReadsTheSameMapBack) {
    TempDir dir;
    const fs::path path = dir.path() / "names.json";
    const Document doc = {{"name", "caf\xC3\xA9"}};
    EXPECT_EQ(save_json(path, doc), path);
    EXPECT_EQ(read_bytes(path), "{\r\n  \"name\": \"caf\\u00e9\"\r\n}");
    EXPECT_TRUE(same(load_json(path), doc));
}

TEST(SaveJson, NotNumbersReadBackAsSuchNotAsTheFallback) {
    TempDir dir;
    const fs::path path = dir.path() / "numbers.json";
    save_json(path,
              {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()});
    EXPECT_EQ(read_bytes(path), "[\r\n  NaN,\r\n  -Infinity\r\n]");
    const Document doc = load_json(path, Document::object());
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_TRUE(std::isnan(doc[0].get<double>()));
    EXPECT_EQ(doc[1].get<double>(), -std::numeric_limits<double>::infinity());
}

TEST(SaveJson, CreatesTheMissingParentDirectories) {
    TempDir dir;
    const fs::path path = dir.path() / "a" / "b" / "c" / "doc.json";
    save_json(path, {{"k", 1}});
    EXPECT_TRUE(same(load_json(path), {{"k", 1}}));
}

TEST(SaveJson, ReplacesTheEarlierDocumentAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path path = dir.path() / "doc.json";
    save_json(path, {{"version", 1}});
    save_json(path, {{"version", 2}});
    EXPECT_EQ(read_bytes(path), "{\r\n  \"version\": 2\r\n}");
    EXPECT_EQ(names_in(dir.path()), Names{"doc.json"});
}

TEST(SaveJson, LeavesAloneAFileAtTheOldTemporaryName) {
    // Such a file may be a leftover or the user's own: it is not this save's.
    TempDir dir;
    const fs::path path = dir.path() / "doc.json";
    write_bytes(fs::path(path) += ".tmp", "the user's own file");
    save_json(path, {{"version", 1}});
    EXPECT_EQ(read_bytes(path), "{\r\n  \"version\": 1\r\n}");
    EXPECT_EQ(read_bytes(fs::path(path) += ".tmp"), "the user's own file");
    EXPECT_EQ(names_in(dir.path()), (Names{"doc.json", "doc.json.tmp"}));
}

TEST(SaveJson, HandlesPathsOutsideAscii) {
    TempDir dir;
    const fs::path path = dir.path() /
                          tvbase::utf8_path("donn\xC3\xA9"
                                            "es") /
                          tvbase::utf8_path("\xE2\x82\xAC.json");
    save_json(path, {{"k", "v"}});
    EXPECT_TRUE(same(load_json(path), {{"k", "v"}}));
}

// Runs the test from inside `dir`, so that a bare file name lands there if
// anything is written at all.
class InDirectory {
  public:
    explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(old_); }

  private:
    fs::path old_;
};

TEST(SaveJson, ABareFileNameFailsBeforeAnythingIsWritten) {
    TempDir dir;
    InDirectory inside(dir.path());
    EXPECT_THROW(save_json("bare.json", {{"k", 1}}), fs::filesystem_error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A document whose earlier members are fine and whose value deep inside has
// no JSON form, so that a writer streaming to the file would have begun.
struct Unwritable {
    const char* name;
    Document late_value;

    friend void PrintTo(const Unwritable& item, std::ostream* out) { *out << item.name; }
};

class SaveFailsPartWay : public ::testing::TestWithParam<Unwritable> {};

TEST_P(SaveFailsPartWay, KeepsTheEarlierDocument) {
    TempDir dir;
    const fs::path path = dir.path() / "doc.json";
    save_json(path, {{"saved", "earlier"}});
    const std::string earlier = read_bytes(path);

    Document doc = Document::object();
    for (int i = 0; i < 1000; ++i)
        doc["item " + std::to_string(i)] = std::string(100, 'x');
    doc["nested"] = {{"list", {1, 2, GetParam().late_value}}};
    EXPECT_THROW(save_json(path, doc), tvbase::JsonError);

    EXPECT_EQ(read_bytes(path), earlier);
    EXPECT_FALSE(fs::exists(fs::path(path) += ".tmp"));
    EXPECT_EQ(names_in(dir.path()), Names{"doc.json"});
}

INSTANTIATE_TEST_SUITE_P(NoJsonForm, SaveFailsPartWay,
                         ::testing::Values(Unwritable{"binary", Document::binary({1, 2, 3})},
                                           Unwritable{"invalid_utf8", "broken \xC3("}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SaveJson, AParentThatCannotBeMadeFailsAndWritesNothing) {
    TempDir dir;
    write_bytes(dir.path() / "file", "in the way");
    EXPECT_THROW(save_json(dir.path() / "file" / "doc.json", {{"k", 1}}), fs::filesystem_error);
    EXPECT_EQ(read_bytes(dir.path() / "file"), "in the way");
}

#ifndef _WIN32
using shared_test::FileSizeCap;
#endif

TEST(SaveJson, AWriteFailingPartWayKeepsTheEarlierDocument) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a per-process file size limit";
#else
    TempDir dir;
    const fs::path path = dir.path() / "doc.json";
    save_json(path, {{"saved", "earlier"}});
    const std::string earlier = read_bytes(path);

    Document doc = Document::array();
    for (int i = 0; i < 2000; ++i)
        doc.push_back(std::string(100, 'y'));
    {
        FileSizeCap cap(4096);
        EXPECT_THROW(save_json(path, doc), fs::filesystem_error);
    }
    EXPECT_EQ(read_bytes(path), earlier);
    EXPECT_FALSE(fs::exists(fs::path(path) += ".tmp"));
    EXPECT_EQ(names_in(dir.path()), Names{"doc.json"});
#endif
}

#ifndef _WIN32
// Saves `doc` to `path` again and again in a child process, whose exit
// status says whether every save succeeded.
pid_t start_writer(const fs::path& path, const Document& doc, int rounds) {
    const pid_t child = fork();
    if (child != 0) return child;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        try {
            save_json(path, doc);
        } catch (...) {
            ++failures;
        }
    }
    _exit(failures == 0 ? 0 : 1);
}

Document version_of(const std::string& writer, int items) {
    Document doc = {{"writer", writer}, {"items", Document::array()}};
    for (int i = 0; i < items; ++i)
        doc["items"].push_back(writer + " " + std::to_string(i) + std::string(100, 'x'));
    return doc;
}

TEST(SaveJson, TwoProcessesSavingOnePathLeaveOneCompleteVersionAtEveryMoment) {
    TempDir dir;
    const fs::path path = dir.path() / "shared.json";
    const Document first = version_of("first", 10);
    const Document one = version_of("one", 400);
    const Document two = version_of("two", 700);
    save_json(path, first);
    const std::set<std::string> complete = {tvbase::write_json(first), tvbase::write_json(one),
                                            tvbase::write_json(two)};

    constexpr int ROUNDS = 300;
    std::vector<pid_t> running = {start_writer(path, one, ROUNDS), start_writer(path, two, ROUNDS)};
    ASSERT_GT(running[0], 0);
    ASSERT_GT(running[1], 0);
    int reads = 0;
    int incomplete = 0;
    std::vector<int> statuses;
    while (!running.empty()) {
        if (!complete.contains(read_bytes(path))) ++incomplete;
        if (load_json(path, Document(nullptr)).is_null()) ++incomplete;
        ++reads;
        std::erase_if(running, [&](pid_t writer) {
            int status = 0;
            if (waitpid(writer, &status, WNOHANG) != writer) return false;
            statuses.push_back(status);
            return true;
        });
    }
    EXPECT_EQ(incomplete, 0) << "in " << reads << " reads";
    for (const int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_TRUE(complete.contains(read_bytes(path)));
    EXPECT_EQ(names_in(dir.path()), Names{"shared.json"});
}
#endif

} // namespace
