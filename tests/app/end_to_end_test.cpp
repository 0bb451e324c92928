// The real program under a virtual X server: started on a project file, found by its window
// title, photographed.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built program in a virtual X display on a copy of the demo project, then checks the
// window title and the colours of a screenshot. A shell script does the work inside the display
// and leaves both results in files, which the test reads after the script has ended. Without the
// needed tools the test is skipped, not failed.
bool OnPath(const char* Tool) {
    return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(EndToEnd, ProgramShowsTheProjectNamedOnTheCommandLine) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed: the end-to-end run needs Xvfb, xdotool and ImageMagick";

    const fs::path dir = fs::temp_directory_path() / ("kwg_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "xdg");
    const fs::path project = dir / "e2e_site.xmlprj";
    fs::copy_file(fs::path(KWG_SOURCE_DIR) / "examples" / "demo.xmlprj", project);
    const fs::path shot = fs::path(KWG_TEST_OUT_DIR) / "e2e_main_window.png";
    // An old picture must go first, or it could pass for the new one.
    fs::remove(shot);
    const fs::path title = dir / "title.txt";

    // The script looks for the window up to 150 times, 0.1 s apart, so for at least 15 s, and
    // exits with 3 if none appears. Otherwise its exit code is that of the screenshot.
    const std::string script =
        "QT_QPA_PLATFORM=xcb XDG_DATA_HOME='" + (dir / "xdg").string() + "' XDG_STATE_HOME='" + (dir / "state").string() + "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" KWG_BIN_DIR "/kwGanttTesting' '" + project.string() +
        "' >/dev/null 2>&1 & P=$!; W=; for i in $(seq 1 150); do W=$(xdotool search --name 'e2e_site.xmlprj' "
        "2>/dev/null | head -1); [ -n \"$W\" ] && break; sleep 0.1; done; "
        "if [ -z \"$W\" ]; then kill $P; exit 3; fi; sleep 1; xdotool getwindowname $W > '" + title.string() +
        "'; import -window root '" + shot.string() + "'; R=$?; kill $P; wait $P; exit $R";
    const std::string command = "xvfb-run -a -s '-screen 0 1100x700x24' sh -c \"$KWG_E2E_SCRIPT\"";
    // Passing the script in a variable spares its many quotes a second round of escaping.
    setenv("KWG_E2E_SCRIPT", script.c_str(), 1);
    const int status = std::system(command.c_str());
    unsetenv("KWG_E2E_SCRIPT");
    ASSERT_EQ(status, 0) << "the program's window did not appear";

    EXPECT_EQ(ReadText(title), "kwGantt component demo by morvane-" + project.string() + "\n");
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    // The timeline header's colour (236, 233, 216) fills a band near the window's top.
    int header = 0;
    // 80 rows of 100 sampled points make 8000 in all; more than 100 must match exactly.
    for (int y = 60; y < 140; ++y)
        for (int x = 0; x < 400; x += 4)
            header += image.pixelColor(x, y) == QColor(236, 233, 216);
    EXPECT_GT(header, 100);
    fs::remove_all(dir);
}
