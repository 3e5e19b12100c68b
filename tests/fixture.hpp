#pragma once
// A clean system for every test: the headless backend answering from the test's script, a
// temporary program folder, drives mapped into it, a fixed clock and the start values of
// the shared state.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/headless/headless.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::test {

namespace fs = std::filesystem;

// The environment a test changes, put back afterwards.
class SavedEnvironment {
public:
    void set(const char* name, const std::string& value) {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }
    ~SavedEnvironment() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        for (auto& s : saved_)
            if (s.first == name) return;
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// While alive, no file of this process may grow past the given size: writes fail with
// "file too large", which the file layer reports as a full disk.
class DiskLimit {
public:
    explicit DiskLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~DiskLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kuvero-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "app");
        fs::create_directories(root / "c");
        platform::ResetServices();
        platform::files::SetReplaceReporter(nullptr);
        // The editors' recovery journals go under the test's own folder.
        stateHome_.set("XDG_STATE_HOME", (root / "state").string());
        platform::files::SetDriveRoot('c', root / "c");
        platform::files::SetDriveRoot('z', root / "z");
        platform::SetAppLocation((root / "app").string(), "kuvero-muistio");
        platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 14, 3, 5});
        resetGlobals();
        resetAppPathCache();
        clearCurrentError();
        ui.reset();
        ui.onUnanswered = [](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; };
        platform::Runtime::get().setBackend(&ui);
        platform::Runtime::get().reset();
        savedCwd = fs::current_path();
    }
    void TearDown() override {
        platform::Runtime::get().reset();
        EXPECT_EQ(ui.pendingAnswers(), 0u) << "scripted answers left over";
        fs::current_path(savedCwd);
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    SavedEnvironment stateHome_;
    std::string app() const { return (root / "app").string(); }
    static std::string readFile(const fs::path& p) { return platform::files::ReadOrdinaryFile(p.string()); }
    static void writeFile(const fs::path& p, std::string_view bytes) { platform::files::WriteAll(p.string(), bytes); }
    // Answers the problem dialog by pressing OK, and returns what it showed in lblPulma.
    void answerProblem(std::string* shown = nullptr) {
        ui.answerModal("frmPulma", [shown](platform::Form& f) {
            if (shown) *shown = f.ctl("lblPulma").caption();
            f.ctl("cmdOK").click();
        });
    }

    fs::path root;
    fs::path savedCwd;
    platform::HeadlessBackend ui;
};

}  // namespace kr::test
