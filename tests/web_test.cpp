/*
 * Checks which addresses Web::OpenURL accepts, what it logs for each and what it hands to the
 * desktop's opener. The fixture's engine sends the lines to a log the tests read, and launching
 * stays off unless a test turns it on. The launch tests first make a FakeOpener, which swaps PATH
 * for a private directory, and only then enable launching; in the other order a real browser could
 * start. The opener runs as a separate process, so its results are polled from a file.
 */
#include "platform/device/web.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"

namespace mobtown {
namespace {

class WebTest : public ::testing::Test {
  protected:
    // Declared before the engine, which holds its address: members are destroyed in reverse order,
    // so the state outlives the engine.
    RunState run;
    Engine engine{EngineSettings{"/nonexistent", &run}};  // its log takes the lines
    void SetUp() override {
        run.log.Clear();
        Web::SetLaunching(false);
    }
    void TearDown() override {
        // The switch is static and outlives the fixture, so it is turned off again before the next
        // test.
        Web::SetLaunching(false);
        run.log.Clear();
    }
};

TEST_F(WebTest, AcceptsHttpAndHttpsAddressesWithAHost) {
    // Covers an upper-case scheme, user info, an IPv6 host, a port left empty after its colon, and
    // shell characters in the query.
    for (const char* url :
         {"http://example.com", "https://example.com/privacy?lang=en#top", "HTTPS://Example.com/",
          "http://user@example.com:8080/path", "http://[::1]:8000/", "http://example.com:/",
          "https://example.com/?q=$(reboot);rm&x=`id`|cat"}) {
        SCOPED_TRACE(url);
        run.log.Clear();
        EXPECT_TRUE(Web::OpenURL(url));
        ASSERT_EQ(run.log.Lines().size(), 1u);
        EXPECT_FALSE(run.log.Lines()[0].error);
        EXPECT_EQ(run.log.Lines()[0].text, std::string("Open URL: ") + url);
    }
}

TEST_F(WebTest, RefusesEverythingElseWithAnErrorLine) {
    // The entry with a NUL gives its length, 21: 19 characters up to the last slash, the NUL and
    // the x. Without it the string would end at the NUL and be a valid address.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "http://",
        "https://",
        "http:///path",
        "http://:80/",
        "http://user@/",
        "http://example.com:port/",
        "http:example.com",
        "https//example.com",
        "http://exa mple.com",
        "http://example.com/\nOpen URL: http://forged.example",
        "http://example.com/\t",
        std::string("http://example.com/\0x", 21),
        "http://example.com/\x7F",
        " http://example.com",
        "-http://example.com",
        "--help",
        "--dry-run=https://example.com",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE("\"" + url + "\"");
        run.log.Clear();
        EXPECT_FALSE(Web::OpenURL(url));
        ASSERT_EQ(run.log.Lines().size(), 1u);
        const LogLine& line = run.log.Lines()[0];
        EXPECT_TRUE(line.error);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(line.text.rfind("Open URL refused: ", 0), 0u) << line.text;
        // The address is shown, but cannot start lines of its own in the log.
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
        EXPECT_EQ(line.text.find('\0'), std::string::npos);
    }
}

// A stand-in for the desktop's opener on a private PATH, which records its arguments.
class FakeOpener {
  public:
    FakeOpener() {
        char pattern[] = "/tmp/mobtown-web-XXXXXX";
        // mkdtemp writes the chosen name into the pattern, which therefore has to be a writable
        // array.
        dir_ = mkdtemp(pattern);
        record_ = dir_ + "/opened";
        const std::string script = dir_ + "/xdg-open";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is made executable.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record_
                              << "'\n";
        chmod(script.c_str(), 0755);
        const char* path = getenv("PATH");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        savedPath_ = path ? path : "";
        setenv("PATH", dir_.c_str(), 1);
    }
    ~FakeOpener() {
        setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    // Removes the opener itself, as on a machine without one.
    void Uninstall() const { std::filesystem::remove(dir_ + "/xdg-open"); }
    // The recorded "argc|url" lines, once `lines` of them are complete (10 s at most).
    std::vector<std::string> WaitForRecord(size_t lines) const {
        std::vector<std::string> out;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            out.clear();
            std::ifstream in(record_);
            std::stringstream text;
            text << in.rdbuf();
            std::string all = text.str();
            size_t start = 0;
            // Takes only lines that end in a newline, so a half-written record counts as not there
            // yet and is read afresh on the next attempt.
            for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
                out.push_back(all.substr(start, end - start));
            if (out.size() >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }

  private:
    std::string dir_;
    std::string record_;
    std::string savedPath_;
};

TEST_F(WebTest, LaunchPassesTheAddressAsOneArgumentWithoutAShell) {
    FakeOpener opener;
    const std::string quiet = "https://example.com/while-launching-is-off";
    const std::string url = "https://example.com/?q=$(touch%20pwned);echo&x=`id`|cat'\"";
    EXPECT_TRUE(Web::OpenURL(quiet));  // launching is off: only logged
    Web::SetLaunching(true);
    EXPECT_TRUE(Web::OpenURL(url));
    EXPECT_FALSE(Web::OpenURL("file:///etc/passwd"));  // refused: never launched
    const std::vector<std::string> record = opener.WaitForRecord(1);
    // The count of 1 shows that nothing split the address, and the equality that no shell expanded
    // its quotes, backticks or $( ).
    EXPECT_EQ(record, std::vector<std::string>{"1|" + url});
    EXPECT_TRUE(run.log.Contains("Open URL: " + quiet));
    EXPECT_TRUE(run.log.Contains("Open URL: " + url));
    // The opener has exited; a frame's reaping step collects it without waiting.
    size_t running = Web::ReapOpeners();
    // The script writes its line before it exits, so the process may still be running when the
    // record is read.
    for (int attempt = 0; running > 0 && attempt < 1000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = Web::ReapOpeners();
    }
    EXPECT_EQ(running, 0u);
}

TEST_F(WebTest, MissingOpenerIsALoggedError) {
    FakeOpener opener;
    opener.Uninstall();
    Web::SetLaunching(true);
    // Still true: the result says that the address was accepted, and the failed start shows only
    // in the log's second line.
    EXPECT_TRUE(Web::OpenURL("https://example.com/"));
    ASSERT_EQ(run.log.Lines().size(), 2u);
    EXPECT_EQ(run.log.Lines()[0].text, "Open URL: https://example.com/");
    EXPECT_TRUE(run.log.Lines()[1].error);
    EXPECT_NE(run.log.Lines()[1].text.find("cannot start xdg-open"), std::string::npos);
}

}  // namespace
}  // namespace mobtown
