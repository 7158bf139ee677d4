/*
 * Runs the preference store and the data folder choice against real temporary folders. Most store
 * tests follow one path: plant files or set values, save, drop the store's memory as a crash
 * would, open the folder again, then compare values, logged errors and the files left on disk.
 * Harsher tests use read-only mounts, special files and a child process killed in the middle of
 * its saves. The data folder tests check which source wins and whether the chosen folder can be
 * created and written.
 */
#include "platform/device/prefs_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/device/data_dir.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing X's in place, so it gets a writable, NUL-terminated copy of the
// pattern. An empty path means failure, which the fixtures assert against in SetUp.
fs::path MakeTempDir() {
    std::string pattern = (fs::path(::testing::TempDir()) / "mobtown-prefs-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return {};
    return fs::path(name.data());
}

// The stream is a temporary, so the file is closed and its bytes handed over by the end of the
// statement; the store can open the file on the next line.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, the same as an empty file, so tests that care about the
// difference also ask whether the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Meant for the existing files under /proc, hence no O_CREAT. The text goes out in a single write
// because the kernel wants an id map whole in one call; a short write counts as failure.
bool WriteWhole(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// This process in a mount namespace of its own, whose mounts stay private to it, so a
// test can make a folder read-only for root too. False when the system allows neither a
// plain one (root) nor one inside a user namespace.
bool OwnMountNamespace(std::string& why) {
    // The static makes this run once per process, and later callers get the first outcome back.
    // The change lasts for the rest of the process. Creating a user namespace fails while the
    // process has more than one thread, and the tests that depend on it are then skipped.
    static const std::string failure = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            // The ids are read before the unshare: inside a new user namespace that has no map
            // yet, these calls return the overflow id instead of the real one.
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no mount namespace: ") + std::strerror(errno);
            // The fields are the id inside, the id outside and the length of the range. For user
            // 1000 the text is "0 1000 1", which makes that user root inside the namespace and
            // maps nobody else.
            const std::string map = "0 " + std::to_string(uid) + " 1";
            const std::string groups = "0 " + std::to_string(gid) + " 1";
            // The order matters: without privileges the kernel refuses a gid_map until setgroups
            // has been denied.
            if (!WriteWhole("/proc/self/setgroups", "deny") ||
                !WriteWhole("/proc/self/uid_map", map) || !WriteWhole("/proc/self/gid_map", groups))
                return std::string("cannot map the user namespace");
        }
        // A new mount namespace can still share mount events with the one it was copied from.
        // Making the whole tree private keeps the test's mounts from spreading to the rest of the
        // system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    why = failure;
    return failure.empty();
}

// `dir` read-only while this lives (a read-only bind mount of it onto itself), the way a
// full or read-only device refuses every write whoever asks, root included.
class ReadOnlyFolder {
  public:
    // On failure the object stays inactive and why() holds the reason, so a test can skip instead
    // of failing.
    explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
        if (!OwnMountNamespace(why_)) return;
        if (::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        // Set before the remount, so that Release undoes the bind mount if the second step fails.
        // Two steps are needed because Linux ignores the read-only flag on the call that creates a
        // bind mount.
        mounted_ = true;
        if (::mount(nullptr, dir_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
            0) {
            why_ = std::string("read-only remount: ") + std::strerror(errno);
            Release();
        }
    }
    ~ReadOnlyFolder() { Release(); }
    // Can be called repeatedly: a test may release early to make the folder writable again, and
    // the destructor then finds nothing to do. The lazy unmount succeeds even if something still
    // holds the folder open.
    void Release() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    bool active() const { return mounted_; }
    const std::string& why() const { return why_; }

  private:
    fs::path dir_;
    bool mounted_ = false;
    std::string why_;
};

std::vector<std::string> ErrorLines(const Log& log) {
    std::vector<std::string> errors;
    for (const LogLine& line : log.Lines())
        if (line.error) errors.push_back(line.text);
    return errors;
}

// Floats compare by bit pattern, so -0.0, NaN and the last digit all count.
bool SameBits(const PrefsValue& a, const PrefsValue& b) {
    // A differing index means a differing stored type, so int 1 and float 1.0 do not match. The
    // check also guarantees that std::get<float>(b) below cannot throw.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) ==
               std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// Picks the typed setter from the alternative the variant holds, which lets table-driven tests
// write mixed values in one loop. What is neither int nor float is taken as a string.
void Store(PrefsStore& prefs, const std::string& key, const PrefsValue& value) {
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value))
        prefs.SetInt(key, *i);
    else if (const float* f = std::get_if<float>(&value))
        prefs.SetFloat(key, *f);
    else
        prefs.SetString(key, std::get<std::string>(value));
}

// Gives each test an empty folder and a RunState of its own. The store is not opened in SetUp, so
// a test can plant files first or use the store with no folder at all.
class PrefsStoreTest : public ::testing::Test {
  protected:
    RunState run;  // a fresh store and log for each test
    void SetUp() override {
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // Gives the owner full rights back before the removal, which would fail on a folder left
        // without write permission.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // Stands for a restart after a crash. Discard has to come first: Open flushes a store that is
    // still open, so without it unsaved changes would reach the disk and hide a missing Save.
    void Reopen() {
        run.prefs.Discard();
        run.prefs.Open(dir_);
    }
    fs::path File(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
};

TEST_F(PrefsStoreTest, ValuesKeepTypeAndExactValueAcrossReopen) {
    // Picks values that a careless text round trip would spoil: the limits of both number types, a
    // denormal, negative zero, NaN and infinity, control characters, and two keys that differ just
    // in case.
    const std::vector<std::pair<std::string, PrefsValue>> values = {
        {"TotalCash", std::int32_t{3000}},
        {"Lowest", std::numeric_limits<std::int32_t>::min()},
        {"Highest", std::numeric_limits<std::int32_t>::max()},
        {"Music", 1.0f},
        {"Age", 0.1f},
        {"Pi", 3.14159274f},
        {"Largest", FLT_MAX},
        {"Tiny", std::numeric_limits<float>::denorm_min()},
        {"NegativeZero", -0.0f},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
        {"Infinite", -std::numeric_limits<float>::infinity()},
        {"Name", std::string("Don Vito  Corleone\t")},
        {"name", std::string("lower-case key is another key")},
        {"Empty", std::string()},
        {"Unicode", std::string("Ünïcødé 漢字 🚗")},
        {"Quotes", std::string("\"quoted\" and \\back\\slashes\\ and 'single'")},
        {"Control", std::string("line\nbreak\r\x01\x1f end")},
        {"Key with spaces, é and \"quotes\"", std::int32_t{-7}},
    };
    run.prefs.Open(dir_);
    for (const auto& [key, value] : values) Store(run.prefs, key, value);
    ASSERT_TRUE(run.prefs.Save());

    Reopen();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        std::optional<PrefsValue> found = run.prefs.Find(key);
        ASSERT_TRUE(found.has_value());
        // Checked apart from the value so that a failure shows whether the type or the content was
        // lost; 1.0f, for instance, must not come back as an int.
        EXPECT_EQ(found->index(), value.index());
        EXPECT_TRUE(SameBits(*found, value));
    }
    EXPECT_EQ(run.prefs.GetString("Name", ""), "Don Vito  Corleone\t");
    EXPECT_EQ(run.prefs.GetInt("Highest", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(run.prefs.HasKey("NAME"));
    EXPECT_TRUE(ErrorLines(run.log).empty());
}

// JSON text must be valid UTF-8. Here 0xFF can't start a character and 0xC3 needs a continuation
// byte but is followed by a space, so each turns into one U+FFFD, the bytes EF BF BD. Keys are
// treated like values, and the sound entry beside them survives.
TEST_F(PrefsStoreTest, InvalidUtf8TextIsSavedWithReplacementCharacters) {
    run.prefs.Open(dir_);
    run.prefs.SetString("Name", "ab\xff\xc3 cd");
    run.prefs.SetString("Bad\xfeKey", "value");
    run.prefs.SetInt("TotalCash", 5);
    ASSERT_TRUE(run.prefs.Save());

    Reopen();
    EXPECT_TRUE(ErrorLines(run.log).empty());
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 5);
    EXPECT_EQ(run.prefs.GetString("Name", "absent"), "ab\xEF\xBF\xBD\xEF\xBF\xBD cd");
    EXPECT_EQ(run.prefs.GetString("Bad\xEF\xBF\xBDKey", "absent"), "value");
}

// Runs without Open, since reads and writes work in memory alone. There is no conversion between
// types: the text "7" does not read as the int 7, yet HasKey still finds the key.
TEST_F(PrefsStoreTest, ReadOfAnotherTypeReturnsTheReadersAbsentValue) {
    run.prefs.SetInt("Int", 5);
    run.prefs.SetFloat("Float", 2.5f);
    run.prefs.SetString("Text", "7");

    EXPECT_EQ(run.prefs.GetFloat("Int", -1.5f), -1.5f);
    EXPECT_EQ(run.prefs.GetString("Int", "absent"), "absent");
    EXPECT_EQ(run.prefs.GetInt("Float", -1), -1);
    EXPECT_EQ(run.prefs.GetString("Float", "absent"), "absent");
    EXPECT_EQ(run.prefs.GetInt("Text", -1), -1);
    EXPECT_EQ(run.prefs.GetFloat("Text", -1.5f), -1.5f);
    for (const char* key : {"Int", "Float", "Text"}) {
        EXPECT_TRUE(run.prefs.HasKey(key)) << key;
    }

    // A write of another type replaces the value and its type.
    run.prefs.SetFloat("Int", 4.0f);
    EXPECT_EQ(run.prefs.GetInt("Int", -1), -1);
    EXPECT_EQ(run.prefs.GetFloat("Int", -1.5f), 4.0f);
}

// The defaults of 1.0f differ from the stored 0.0f, so a store that took zero for "not set" would
// be caught at the second read.
TEST_F(PrefsStoreTest, ZeroVolumeIsAStoredKey) {
    run.prefs.Open(dir_);
    run.prefs.SetFloat("Music", 0.0f);
    EXPECT_TRUE(run.prefs.HasKey("Music"));
    EXPECT_FALSE(run.prefs.HasKey("Sound"));
    ASSERT_TRUE(run.prefs.Save());

    Reopen();
    EXPECT_TRUE(run.prefs.HasKey("Music"));
    EXPECT_EQ(run.prefs.GetFloat("Music", 1.0f), 0.0f);
    EXPECT_FALSE(run.prefs.HasKey("Sound"));
    EXPECT_EQ(run.prefs.GetFloat("Sound", 1.0f), 1.0f);
}

// Tells a replaced file from one left alone: a file renamed into place brings its own inode
// number. 0 stands for a file that can't be examined.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(PrefsStoreTest, FlushWritesOnlyWhenSomethingChanged) {
    run.prefs.Open(dir_);
    ASSERT_TRUE(run.prefs.Save());
    EXPECT_FALSE(fs::exists(File("prefs.json"))) << "nothing was ever written";

    run.prefs.SetInt("TotalCash", 100);
    ASSERT_TRUE(run.prefs.Save());
    ino_t first = Inode(File("prefs.json"));
    ASSERT_NE(first, 0u);

    // Three saves that must not touch the disk: nothing set since the last one, the same value set
    // again, and a store freshly loaded. The inode and the missing backup show that no write
    // happened.
    ASSERT_TRUE(run.prefs.Save());
    run.prefs.SetInt("TotalCash", 100);
    ASSERT_TRUE(run.prefs.Save());
    Reopen();
    ASSERT_TRUE(run.prefs.Save());
    EXPECT_EQ(Inode(File("prefs.json")), first);
    EXPECT_FALSE(fs::exists(File("prefs.json.bak")));

    run.prefs.SetInt("TotalCash", 200);
    ASSERT_TRUE(run.prefs.Save());
    EXPECT_NE(Inode(File("prefs.json")), first);
    // The previous file is the backup.
    EXPECT_EQ(Inode(File("prefs.json.bak")), first);
    // With exceptions turned off, damaged text parses to a discarded value, so the comparison
    // below fails instead of the test throwing.
    nlohmann::json backup = nlohmann::json::parse(ReadFile(File("prefs.json.bak")), nullptr, false);
    EXPECT_EQ(backup, nlohmann::json::parse(R"({"TotalCash": {"int": 100}})"));
}

TEST_F(PrefsStoreTest, FailedFlushKeepsChangesPending) {
    fs::path folder = dir_ / "data";
    fs::create_directories(folder);
    run.prefs.Open(folder.string());
    run.prefs.SetInt("TotalCash", 42);
    // Removing the folder after Open makes the save fail even for root, whom permission bits would
    // not stop.
    fs::remove_all(folder);

    EXPECT_FALSE(run.prefs.Save());
    std::vector<std::string> errors = ErrorLines(run.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(folder.string()), std::string::npos) << errors[0];
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 42);

    // Nothing is set again before this save, so 42 can reach the new folder only if the failed
    // save left the change marked as pending.
    fs::create_directories(folder);
    EXPECT_TRUE(run.prefs.Save());
    run.prefs.Discard();
    run.prefs.Open(folder.string());
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 42);
}

TEST_F(PrefsStoreTest, RunLifecycle) {
    fs::path other = dir_ / "other";
    fs::create_directories(other);

    // Opening another folder flushes the store that was open.
    run.prefs.Open(dir_);
    run.prefs.SetInt("TotalCash", 1);
    run.prefs.Open(other.string());
    EXPECT_FALSE(run.prefs.HasKey("TotalCash"));
    // Reopen discards the store of the other folder, so the 1 read next can come from nowhere but
    // the flush that Open made when it switched folders.
    Reopen();
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 1);

    // Close flushes and leaves an empty store.
    run.prefs.SetInt("TotalCash", 2);
    EXPECT_TRUE(run.prefs.Close());
    EXPECT_FALSE(run.prefs.HasKey("TotalCash"));
    run.prefs.Open(dir_);
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 2);

    // Discard loses what was not flushed, as a crash does.
    run.prefs.SetInt("TotalCash", 3);
    run.prefs.SetInt("Vehicle1", 1);
    ASSERT_TRUE(run.prefs.Save());
    run.prefs.SetInt("TotalCash", 4);
    run.prefs.SetInt("Vehicle2", 1);
    Reopen();
    EXPECT_EQ(run.prefs.GetInt("TotalCash", 0), 3);
    EXPECT_TRUE(run.prefs.HasKey("Vehicle1"));
    EXPECT_FALSE(run.prefs.HasKey("Vehicle2"));
}

// One state of the folder at start and what loading must make of it. An absent optional means the
// file does not exist, which differs from an empty string, a file of zero bytes.
struct LoadCase {
    const char* name;
    std::optional<std::string> main;    // prefs.json as found at start
    std::optional<std::string> backup;  // prefs.json.bak
    std::optional<std::string> temp;    // a prefs.json.tmp left by an interrupted flush
    std::optional<std::int32_t> cash;   // "TotalCash" after loading; nullopt: empty store
    const char* mainProblem;            // part of the error naming the damage; null: sound
    // True when the backup is bad as well: a second error is then expected, and the backup's bytes
    // must turn up in prefs.json.bak.corrupt.
    bool backupDamaged;
};

// The two files hold different sums, so the value read after loading tells which one was used:
// 1000 from the main file, 700 from the backup. Both must be defined above the table, whose
// initialisation copies them.
const std::string kMain = R"({"TotalCash": {"int": 1000}, "Name": {"text": "Vito"}})";
const std::string kBackup = R"({"TotalCash": {"int": 700}})";

// The limits are probed just past the edge: 2147483648 is one more than an int32 holds, and the
// oversized file is one byte too long. 1e39 fits a double but not a float, so it fails as a value,
// while 1e400 overflows a double and fails in parsing; column 21 is where that number begins. The
// NUL case passes an explicit length because the literal would otherwise end at its first byte.
const LoadCase kLoadCases[] = {
    {"no file", std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, false},
    // A kill between the two renames of an older build left only the backup.
    {"no file beside a backup", std::nullopt, kBackup, std::nullopt, 700, nullptr, false},
    {"sound file with leftover temp", kMain, kBackup, R"({"TotalCash": {"in)", 1000, nullptr,
     false},
    {"bad JSON", "TotalCash=1000", kBackup, std::nullopt, 700, "bad JSON", false},
    {"truncated", kMain.substr(0, kMain.size() / 2), kBackup, std::nullopt, 700, "bad JSON", false},
    {"empty file", "", kBackup, std::nullopt, 700, "bad JSON", false},
    {"invalid UTF-8", "{\"Name\": {\"text\": \"\xff\"}}", kBackup, std::nullopt, 700, "bad JSON",
     false},
    {"number overflow", R"({"Music": {"float": 1e400}})", kBackup, std::nullopt, 700,
     "line 1, column 21: number out of range", false},
    {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), kBackup, std::nullopt,
     700, "nested deeper than 100 levels", false},
    {"key given twice", R"({"TotalCash": {"int": 1}, "TotalCash": {"int": 2}})", kBackup,
     std::nullopt, 700, "duplicate key \"TotalCash\"", false},
    {"larger than a prefs file may hold", std::string(kMaxPrefsFileBytes + 1, ' '), kBackup,
     std::nullopt, 700, "larger than 8 MiB", false},
    {"a NUL byte with more after it", kMain + std::string("\0junk", 5), kBackup, std::nullopt,
     700, "a NUL byte", false},
    {"top level array", "[1000]", kBackup, std::nullopt, 700, "not a JSON object", false},
    {"bare value", R"({"TotalCash": 1000})", kBackup, std::nullopt, 700, "TotalCash", false},
    {"unknown type", R"({"TotalCash": {"bool": true}})", kBackup, std::nullopt, 700,
     "unknown value type", false},
    {"two types", R"({"TotalCash": {"int": 1, "float": 1.0}})", kBackup, std::nullopt, 700,
     "TotalCash", false},
    {"int as text", R"({"TotalCash": {"int": "1000"}})", kBackup, std::nullopt, 700,
     "not a whole number", false},
    {"int with fraction", R"({"TotalCash": {"int": 1.5}})", kBackup, std::nullopt, 700,
     "not a whole number", false},
    {"int too large", R"({"TotalCash": {"int": 2147483648}})", kBackup, std::nullopt, 700,
     "out of 32-bit range", false},
    {"int too small", R"({"TotalCash": {"int": -2147483649}})", kBackup, std::nullopt, 700,
     "out of 32-bit range", false},
    {"float as word", R"({"Music": {"float": "loud"}})", kBackup, std::nullopt, 700, "not a number",
     false},
    {"float too large", R"({"Music": {"float": 1e39}})", kBackup, std::nullopt, 700,
     "out of 32-bit range", false},
    {"text as number", R"({"Name": {"text": 5}})", kBackup, std::nullopt, 700, "not a string",
     false},
    {"bad file, no backup", "{", std::nullopt, std::nullopt, std::nullopt, "bad JSON", false},
    {"bad file, bad backup", "{", "[]", std::nullopt, std::nullopt, "bad JSON", true},
};

TEST_F(PrefsStoreTest, DamagedFilesAreKeptAsideAndTheBackupUsed) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder; a .corrupt file left by an earlier case would
        // otherwise take the name that this one checks.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.main) WriteFile(File("prefs.json"), *c.main);
        if (c.backup) WriteFile(File("prefs.json.bak"), *c.backup);
        if (c.temp) WriteFile(File("prefs.json.tmp"), *c.temp);
        // Cleared before the load so that the errors counted below belong to this case alone.
        run.log.Clear();
        Reopen();

        if (c.cash)
            EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), *c.cash);
        else
            EXPECT_FALSE(run.prefs.HasKey("TotalCash"));

        std::vector<std::string> errors = ErrorLines(run.log);
        if (c.mainProblem == nullptr) {
            EXPECT_TRUE(errors.empty());
            EXPECT_FALSE(fs::exists(File("prefs.json.corrupt")));
        } else {
            ASSERT_FALSE(errors.empty());
            // The closing quote is part of the search: without it the path of prefs.json.bak,
            // which begins with the same characters, would match too.
            EXPECT_NE(errors[0].find(File("prefs.json").string() + "\""), std::string::npos)
                << errors[0];
            EXPECT_NE(errors[0].find(c.mainProblem), std::string::npos) << errors[0];
            EXPECT_EQ(ReadFile(File("prefs.json.corrupt")), *c.main);
        }
        // One error for each damaged file and no more: 2 when both are bad, 1 when the backup
        // saves the day, 0 for a sound or missing main file.
        EXPECT_EQ(errors.size(), (c.mainProblem ? 1u : 0u) + (c.backupDamaged ? 1u : 0u));
        if (c.backupDamaged) {
            EXPECT_EQ(ReadFile(File("prefs.json.bak.corrupt")), *c.backup);
        }

        // The store goes on saving, and the damaged files stay where they were put.
        run.prefs.SetInt("Probe", 1);
        ASSERT_TRUE(run.prefs.Save());
        run.log.Clear();
        Reopen();
        EXPECT_TRUE(ErrorLines(run.log).empty());
        EXPECT_EQ(run.prefs.GetInt("Probe", 0), 1);
        if (c.cash) {
            EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), *c.cash);
        }
        if (c.mainProblem) {
            EXPECT_EQ(ReadFile(File("prefs.json.corrupt")), *c.main);
        }
    }
}

// The folder has to be moved with its content, which the nested "inside" proves, and its name must
// be free afterwards so that a regular file can take it.
TEST_F(PrefsStoreTest, FolderInPlaceOfTheFileIsKeptAside) {
    fs::create_directories(File("prefs.json") / "inside");
    WriteFile(File("prefs.json.bak"), kBackup);
    run.prefs.Open(dir_);

    EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), 700);
    std::vector<std::string> errors = ErrorLines(run.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File("prefs.json").string()), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::is_directory(File("prefs.json.corrupt") / "inside"));
    EXPECT_TRUE(run.prefs.Save());
    EXPECT_TRUE(fs::is_regular_file(File("prefs.json")));
}

// Special files under the store's names: a link to an endless device, a pipe nobody
// writes, a leftover temporary name linked to a file elsewhere. The start neither hangs
// nor reads without end, and the flush writes a new file of its own.
TEST_F(PrefsStoreTest, SpecialFilesUnderTheStoresNamesAreNeitherReadNorWrittenThrough) {
    struct Case {
        const char* name;
        const char* special;  // the name that is not a regular file
        enum Kind { kZeroLink, kFifo, kOutsideLink } kind;
        bool mainSound;  // prefs.json holds kMain (else it is missing)
        std::optional<std::int32_t> cash;
        bool damaged;  // an error names the special file
    };
    // Whenever prefs.json is sound the expected sum is 1000, and when it is the special file the
    // backup gives 700. In the two backup cases the main file is missing as well, so the store
    // ends up empty. A special file under the temporary name is no damage to the data and logs no
    // error.
    const Case cases[] = {
        {"prefs.json links to /dev/zero", "prefs.json", Case::kZeroLink, false, 700, true},
        {"prefs.json is a pipe", "prefs.json", Case::kFifo, false, 700, true},
        {"the backup links to /dev/zero", "prefs.json.bak", Case::kZeroLink, false, std::nullopt,
         true},
        {"the backup is a pipe", "prefs.json.bak", Case::kFifo, false, std::nullopt, true},
        {"the temporary name links outside", "prefs.json.tmp", Case::kOutsideLink, true, 1000,
         false},
        {"the temporary name is a pipe", "prefs.json.tmp", Case::kFifo, true, 1000, false},
    };
    // Lives in a temporary folder of its own, because the test folder is wiped for each case. It
    // is written afresh every time and must still hold the same text after the save.
    const fs::path outside = MakeTempDir() / "elsewhere.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(outside, "not the store's");
        if (c.mainSound) WriteFile(File("prefs.json"), kMain);
        if (std::string(c.special) != "prefs.json.bak") WriteFile(File("prefs.json.bak"), kBackup);
        const fs::path special = File(c.special);
        if (c.kind == Case::kZeroLink) fs::create_symlink("/dev/zero", special);
        if (c.kind == Case::kOutsideLink) fs::create_symlink(outside, special);
        if (c.kind == Case::kFifo) {
            ASSERT_EQ(::mkfifo(special.c_str(), 0644), 0);
        }
        run.log.Clear();

        // A hanging start must not hang the test: it runs aside, with a deadline.
        std::promise<void> opened;
        std::future<void> done = opened.get_future();
        // The thread is detached so that the assertion below can give up on a start that blocks; a
        // join would wait for it. Once the future is ready, Reopen has finished and this thread
        // may use the store again.
        std::thread([&opened, this] {
            Reopen();
            opened.set_value();
        }).detach();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "the start hangs";

        if (c.cash) {
            EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), *c.cash);
        } else {
            EXPECT_FALSE(run.prefs.HasKey("TotalCash"));
        }
        const std::vector<std::string> errors = ErrorLines(run.log);
        if (c.damaged) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(special.string() + "\""), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("not a regular file"), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        }

        run.prefs.SetInt("Probe", 1);
        ASSERT_TRUE(run.prefs.Save());
        EXPECT_EQ(ReadFile(outside), "not the store's");
        // symlink_status does not follow links, so a link that merely points to a regular file
        // fails here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File("prefs.json"))));
        Reopen();
        EXPECT_EQ(run.prefs.GetInt("Probe", 0), 1);
    }
    fs::remove_all(outside.parent_path());
}

// Both loads find damage and want the same name for it. The contents are compared as a set, which
// leaves the naming of the second file open and still shows that neither was lost.
TEST_F(PrefsStoreTest, EarlierDamagedFileIsNeverOverwritten) {
    for (const char* damaged : {"first damage", "second damage"}) {
        WriteFile(File("prefs.json"), damaged);
        Reopen();
    }
    std::set<std::string> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().starts_with("prefs.json.corrupt"))
            kept.insert(ReadFile(entry.path()));
    EXPECT_EQ(kept, (std::set<std::string>{"first damage", "second damage"}));
}

TEST_F(PrefsStoreTest, StoreIsRestoredEvenWhenEveryNameForDamagedFilesIsTaken) {
    // Takes the plain name for n = 0 and the suffixes 1 to 999 after it, 1000 names in all, the
    // number the log message gives.
    for (int n = 0; n < 1000; ++n)
        WriteFile(File(n == 0 ? "prefs.json.corrupt" : "prefs.json.corrupt" + std::to_string(n)),
                  "old damage");
    WriteFile(File("prefs.json"), "damaged");
    WriteFile(File("prefs.json.bak"), kBackup);
    run.prefs.Open(dir_);
    EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), 700);
    EXPECT_TRUE(run.log.Contains("is not kept: 1000 damaged files are kept already"));
    run.log.Clear();
    // No Save was called in between, so a start without errors shows that the first one got rid of
    // the damaged file by itself. The backup must still be the old one, not the damaged bytes.
    Reopen();
    EXPECT_TRUE(ErrorLines(run.log).empty());
    EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), 700);
    EXPECT_EQ(ReadFile(File("prefs.json.bak")), kBackup);
}

TEST_F(PrefsStoreTest, DamagedFileThatCannotBeKeptAsideIsNeitherReplacedNorBackedUp) {
    WriteFile(File("prefs.json"), "damaged");
    WriteFile(File("prefs.json.bak"), kBackup);
    // Both files are written before the mount, since nothing can be created in the folder
    // afterwards. A system that allows no such mount skips the test.
    ReadOnlyFolder readOnly(dir_);
    if (!readOnly.active()) GTEST_SKIP() << readOnly.why();
    run.prefs.Open(dir_);
    EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), 700);
    // The message comes from Open, before any Save: restoring from the backup includes an attempt
    // to write the result.
    EXPECT_TRUE(run.log.Contains("Could not save prefs to"));

    run.prefs.SetInt("TotalCash", 800);
    EXPECT_FALSE(run.prefs.Save());
    EXPECT_EQ(ReadFile(File("prefs.json")), "damaged");
    EXPECT_EQ(ReadFile(File("prefs.json.bak")), kBackup);

    // With the folder writable again, the same Save does all that was put off: the damage moves
    // aside, 800 goes into a new prefs.json, and the good backup is not replaced by the damaged
    // file.
    readOnly.Release();
    EXPECT_TRUE(run.prefs.Save());
    EXPECT_EQ(ReadFile(File("prefs.json.corrupt")), "damaged");
    EXPECT_EQ(ReadFile(File("prefs.json.bak")), kBackup);
    Reopen();
    EXPECT_EQ(run.prefs.GetInt("TotalCash", -1), 800);
}

// A child that flushes an ever larger counter and reports each value once Save returned.
[[noreturn]] void FlushCounterUntilKilled(const fs::path& dir, int reportFd) {
    RunState run;
    run.prefs.Open(dir.string());
    // Goes on from the stored value, so the counter keeps rising over the rounds and a smaller
    // number after a restart means a lost save.
    std::int32_t counter = run.prefs.GetInt("Counter", 0);
    // A few kilobytes per file, so a kill lands inside a write as well as between steps.
    const std::string padding(8192, 'x');
    for (int i = 0; i < 1000000; ++i) {
        ++counter;
        run.prefs.SetInt("Counter", counter);
        run.prefs.SetString("Padding", padding + std::to_string(counter));
        // _exit skips destructors and exit handlers copied from the test process. The codes tell
        // the parent what went wrong: 2 for a failed save, 3 for a failed report.
        if (!run.prefs.Save()) ::_exit(2);
        // Sent after Save has returned, so each number in the pipe is a promise that the value can
        // be read back.
        if (::write(reportFd, &counter, sizeof counter) != sizeof counter) ::_exit(3);
    }
    ::_exit(0);
}

// The counter a prefs file holds, or 0 when it holds none.
std::int32_t CounterIn(const fs::path& file) {
    // Missing, empty or broken files parse to a discarded value, which is not an object and so
    // gives 0.
    nlohmann::json doc = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (!doc.is_object() || !doc.contains("Counter")) return 0;
    return doc["Counter"].value("int", 0);
}

// How a round leaves the folder before its child starts: as the last kill left it, with
// prefs.json damaged, or with prefs.json gone (a kill inside an older build's recovery).
enum class Damage { None, Garbled, Missing };

TEST_F(PrefsStoreTest, KillDuringFlushesAndRecoveryNeverLosesAReportedSave) {
    // MOBTOWN_KILL_ROUNDS=10000 for a long run; the test command keeps it short.
    const char* rounds = std::getenv("MOBTOWN_KILL_ROUNDS");
    // Text that is not a number makes atoi return 0, and the lower bound turns that into one
    // round.
    const int kRounds = rounds ? std::max(1, std::atoi(rounds)) : 60;
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the machine.
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> killAfterMicros(0, 25000);
    // Recovery is over within the first milliseconds of a start.
    std::uniform_int_distribution<int> killInStartMicros(0, 3000);
    std::int32_t lastReported = 0;
    // Checks that the test did real work. Of 60 rounds at most 20 are damaged, so at least 40 wait
    // for a flush and the limit of 30 at the end can be met.
    int flushedRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every third round may be damaged, alternating between the two kinds: round 1 garbles the
        // file, round 4 removes it, round 7 garbles again. Without a backup there would be nothing
        // to recover from, so such a round stays undamaged.
        const Damage damage = round % 3 == 1 && fs::exists(File("prefs.json.bak"))
                                  ? (round % 2 ? Damage::Garbled : Damage::Missing)
                                  : Damage::None;
        if (damage != Damage::None) {
            // Damage loses what only prefs.json held: from here the backup is the floor.
            lastReported = CounterIn(File("prefs.json.bak"));
            // A new file under the name: the backup may still be a second name of the
            // file prefs.json was.
            fs::remove(File("prefs.json"));
            if (damage == Damage::Garbled)
                WriteFile(File("prefs.json"), "{\"Counter\": {\"int\": 1e400}}");
        }
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            FlushCounterUntilKilled(dir_, report[1]);
        }
        ::close(report[1]);
        if (damage == Damage::None) {
            // The round lets the child finish one flush first, so the kills land among real
            // flushes however slow the disk is today.
            std::int32_t first = 0;
            // Blocks until the child reports its first save or dies; a child that dies first gives
            // end of file, and the round is not counted.
            if (::read(report[0], &first, sizeof first) == sizeof first) {
                lastReported = std::max(lastReported, first);
                ++flushedRounds;
            }
            ::usleep(static_cast<useconds_t>(killAfterMicros(random)));
        } else {
            ::usleep(static_cast<useconds_t>(killInStartMicros(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first means no further save can happen while the pipe is drained and
        // the folder examined.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

        std::int32_t value = 0;
        // Collects the reports still waiting in the pipe. The loop ends because no write end is
        // left open: the parent closed its own after the fork and the child's went with its death.
        // Otherwise the last read would block.
        while (::read(report[0], &value, sizeof value) == sizeof value)
            lastReported = std::max(lastReported, value);
        ::close(report[0]);

        // Looked at before Reopen, which could repair the folder and hide a half-written backup.
        EXPECT_TRUE(nlohmann::json::accept(ReadFile(File("prefs.json.bak"))) ||
                    !fs::exists(File("prefs.json.bak")));
        // A kill before the child's recovery leaves the damage for this start to repair;
        // the start after that finds sound files.
        Reopen();
        // At least, not equal: a kill between the save and its report leaves a newer value on
        // disk. With 57 reported last, finding 58 is right and 56 is a lost save.
        EXPECT_GE(run.prefs.GetInt("Counter", 0), lastReported);
        run.prefs.Discard();
        run.log.Clear();
        Reopen();
        EXPECT_GE(run.prefs.GetInt("Counter", 0), lastReported);
        EXPECT_TRUE(ErrorLines(run.log).empty());
        EXPECT_TRUE(nlohmann::json::accept(ReadFile(File("prefs.json"))));
        run.prefs.Discard();
        // Each round builds on the folder the last one left, so going on after a failure would
        // mostly repeat it.
        if (HasFailure()) break;
    }
    // Every undamaged round saw at least one flush of its own.
    EXPECT_GE(flushedRounds, kRounds / 2);
}

// ---- data folder ----

struct ChooseCase {
    const char* name;
    // Absent and empty differ: without a flag the environment is asked, while an empty flag is an
    // error even when HOME would give a folder.
    std::optional<std::string> flag;
    std::map<std::string, std::string> env;
    const char* path;  // null: no folder can be chosen
};

// The first four rows drop one source after another to show the order. The rest cover odd values:
// empty variables count as unset, and a relative path is passed over in XDG_DATA_HOME but accepted
// in MOBTOWN_DATA_DIR.
const ChooseCase kChooseCases[] = {
    {"flag first",
     "/flag",
     {{"MOBTOWN_DATA_DIR", "/own"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
     "/flag"},
    {"own variable next",
     std::nullopt,
     {{"MOBTOWN_DATA_DIR", "/own"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
     "/own"},
    {"XDG data home next",
     std::nullopt,
     {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
     "/xdg/mobtown"},
    {"home last", std::nullopt, {{"HOME", "/home/p"}}, "/home/p/.local/share/mobtown"},
    {"empty own variable is unset",
     std::nullopt,
     {{"MOBTOWN_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}},
     "/xdg/mobtown"},
    {"empty XDG data home is unset",
     std::nullopt,
     {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
     "/home/p/.local/share/mobtown"},
    {"relative XDG data home is ignored",
     std::nullopt,
     {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
     "/home/p/.local/share/mobtown"},
    {"relative own variable is taken as given", std::nullopt, {{"MOBTOWN_DATA_DIR", "run"}}, "run"},
    {"nothing set", std::nullopt, {}, nullptr},
    {"empty flag", "", {{"HOME", "/home/p"}}, nullptr},
};

TEST(DataDir, ChoosesByPrecedence) {
    for (const ChooseCase& c : kChooseCases) {
        SCOPED_TRACE(c.name);
        // Answers from the case's map instead of the process environment, so the user's own
        // settings can't affect the result. The returned pointers stay valid because the map
        // outlives the call and is not changed.
        EnvReader env = [&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        DataDirResult result = ChooseDataDir(c.flag, env);
        if (c.path) {
            EXPECT_TRUE(result.ok()) << result.error;
            EXPECT_EQ(result.path, c.path);
        } else {
            EXPECT_FALSE(result.ok());
            EXPECT_TRUE(result.path.empty());
        }
    }
}

class DataDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTempDir();
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(DataDirTest, CreatesMissingParents) {
    fs::path nested = root_ / "a" / "b" / "mobtown";
    EXPECT_EQ(PrepareDataDir(nested.string()), "");
    EXPECT_TRUE(fs::is_directory(nested));
    // The second call takes the path where the folder already exists. The count after it shows
    // that neither call left a trial file behind.
    EXPECT_EQ(PrepareDataDir(nested.string()), "") << "an existing folder is ready too";
    EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 0)
        << "the write check leaves nothing behind";
}

TEST_F(DataDirTest, PathThatCannotBeAFolderIsAnError) {
    fs::path file = root_ / "file";
    WriteFile(file, "x");
    // Two ways to fail: the path itself is a regular file, or one of its parents is, so that no
    // folder can be made below it. The message must name the path that was asked for.
    for (const fs::path& path : {file, file / "mobtown"}) {
        SCOPED_TRACE(path.string());
        std::string error = PrepareDataDir(path.string());
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    EXPECT_NE(PrepareDataDir(""), "");
}

TEST_F(DataDirTest, FolderThatCannotBeWrittenIsAnError) {
    // The folder exists, so a check for existence alone would pass; the error has to come from
    // trying to write. The mount goes away with this object, before TearDown removes the folder.
    ReadOnlyFolder readOnly(root_);
    if (!readOnly.active()) GTEST_SKIP() << readOnly.why();
    std::string error = PrepareDataDir(root_.string());
    EXPECT_NE(error.find(root_.string()), std::string::npos) << error;
}

TEST_F(DataDirTest, ResolveCreatesTheChosenFolder) {
    fs::path flag = root_ / "data";
    DataDirResult result = ResolveDataDir(flag.string());
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.path, flag.string());
    EXPECT_TRUE(fs::is_directory(flag));

    // A flag that was chosen but can't be prepared must fail as a whole, with no fallback to
    // another folder.
    WriteFile(root_ / "file", "x");
    result = ResolveDataDir((root_ / "file" / "data").string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("file"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace mobtown
