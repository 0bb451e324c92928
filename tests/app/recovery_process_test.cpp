// The real program under a virtual X server with a window manager: an edit is autosaved, the
// program is killed with SIGKILL, started again, recovers the edit and saves it to the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool OnPath(const char* Tool) {
    return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What kwgantt dump tells of a project's tasks and dependencies (the header's save stamps and
// the view left out).
std::string Plan(const fs::path& Project) {
    const std::string command = "'" KWG_BIN_DIR "/kwgantt' dump '" + Project.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    const auto from = out.find("\"nextId\"");
    const auto to = out.find(",\"view\"");
    return from == std::string::npos || to == std::string::npos ? std::string() : out.substr(from, to - from);
}

} // namespace

TEST(Recovery, AnEditAutosavedBeforeAKillIsRecoveredAndSaved) {
    for (const char* tool : {"xvfb-run", "xdotool", "openbox"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed: the recovery run needs Xvfb, xdotool and openbox";

    const fs::path dir = fs::temp_directory_path() / ("kwg_recovery_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "kwGantt");
    std::ofstream(dir / "config" / "kwGantt" / "kwGanttTesting.ini") << "[Autosave]\nIntervalSeconds=1\n";
    const fs::path project = dir / "site.xmlprj";
    fs::copy_file(fs::path(KWG_SOURCE_DIR) / "examples" / "demo.xmlprj", project);
    const std::string original = Plan(project);
    ASSERT_FALSE(original.empty());

    // Insert in the task table adds a task (Return ends the editing of its name); Return takes
    // the recovery question's default, Recover; Ctrl+S saves to the project's own file. Every
    // wait ends as soon as its condition holds.
    const std::string d = dir.string();
    const std::string script =
        "export QT_QPA_PLATFORM=xcb XDG_STATE_HOME='" + d + "/state' XDG_CONFIG_HOME='" + d + "/config' XDG_DATA_HOME='" + d + "/data'; "
        "R='" + d + "/state/kwGanttTesting/recovery'; "
        "openbox >/dev/null 2>&1 & O=$!; sleep 0.5; "
        // win [ID]: waits for a visible window of the project other than ID.
        "win() { for i in $(seq 1 300); do W=$(xdotool search --onlyvisible --name 'site.xmlprj' 2>/dev/null | "
        "grep -vx \"$1\" | head -1); [ -n \"$W\" ] && return 0; sleep 0.1; done; return 1; }; "
        "'" KWG_BIN_DIR "/kwGanttTesting' '" + project.string() + "' >/dev/null 2>&1 & P=$!; "
        "win || { kill $P $O; exit 3; }; sleep 1; "
        "xdotool windowactivate --sync $W key Insert sleep 0.3 key Return; "
        "for i in $(seq 1 300); do ls \"$R\"/*.info >/dev/null 2>&1 && break; sleep 0.1; done; "
        "cp \"$R\"/*.xmlprj '" + d + "/autosaved.xmlprj' || { kill $P $O; exit 4; }; "
        "kill -9 $P; wait $P; "
        "'" KWG_BIN_DIR "/kwGanttTesting' '" + project.string() + "' >/dev/null 2>&1 & P=$!; "
        // The question shows before the main window, under the same title.
        "win || { kill $P $O; exit 5; }; Q=$W; sleep 0.5; xdotool windowactivate --sync $Q key Return; "
        "win $Q || { kill $P $O; exit 6; }; sleep 1; "
        "xdotool windowactivate --sync $W key ctrl+s; "
        "for i in $(seq 1 300); do [ -f '" + d + "/site.BAK' ] && break; sleep 0.1; done; "
        "kill $P; wait $P; kill $O; [ -f '" + d + "/site.BAK' ] || exit 7";
    setenv("KWG_RECOVERY_SCRIPT", script.c_str(), 1);
    const int status = std::system("xvfb-run -a -s '-screen 0 1100x700x24' sh -c \"$KWG_RECOVERY_SCRIPT\"");
    unsetenv("KWG_RECOVERY_SCRIPT");
    ASSERT_EQ(status, 0) << "the run stopped early (exit status " << WEXITSTATUS(status) << ")";

    const std::string autosaved = Plan(dir / "autosaved.xmlprj");
    EXPECT_NE(autosaved, original) << "the edit reached the recovery file";
    EXPECT_EQ(Plan(project), autosaved) << "the recovered edit was saved to the project's file";
    EXPECT_EQ(Plan(dir / "site.BAK"), original);
    fs::remove_all(dir);
}
