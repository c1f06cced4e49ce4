// The desktop program started with a file, as the file manager's "Open with" starts it, on a real X
// server: the preview panel shows the file's first picture. The panel is found on the screen by a first
// start without a file, where it shows its plain grey; the window opens at the same place both times.
//   desktop_picture_test PROGRAM FORMAT_FILE   (run under a virtual X server)
#include "fixtures/media_writer.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace varno::test {
namespace {

// The panel's size on screen. FindGreyPanel looks for a grey area of exactly this size, and the
// final check needs more than half of its 243 × 171 = 41553 pixels coloured, that is more than
// 20776.
constexpr QSize kPanelSize(243, 171);
// The plain colour the panel shows with no file. Every comparison masks with 0xFFFFFF, so the
// alpha byte of a grabbed pixel never counts.
const QRgb kPanelGrey = qRgb(0x80, 0x80, 0x80);

// Set once by main from the command line, before any test runs.
std::string programPath;
std::string formatFilePath;

// Window id 0 grabs the whole primary screen. The conversion to RGB32 lets AllGrey read each scan
// line as 32-bit QRgb values.
QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Checks every pixel of the area, including its right and bottom edges. The area must lie inside
// the image, since rows are read directly.
bool AllGrey(const QImage& screen, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // This cast is valid only because GrabScreen converted the image to Format_RGB32, at 4
        // bytes per pixel.
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((row[x] & 0xFFFFFF) != (kPanelGrey & 0xFFFFFF))
                return false;
        }
    }
    return true;
}

// The top-left corner of a grey area of the panel's size.
std::optional<QRect> FindGreyPanel(const QImage& screen)
{
    // Only positions where the whole panel fits are tried. On a 1024 × 768 screen, x runs from 0
    // to 781 and y from 0 to 597.
    for (int y = 0; y + kPanelSize.height() <= screen.height(); ++y) {
        for (int x = 0; x + kPanelSize.width() <= screen.width(); ++x) {
            const QRect area(QPoint(x, y), kPanelSize);
            // The two opposite corners are checked first, which is cheap, before the full scan of
            // 41553 pixels. The first match in top-to-bottom, left-to-right order is returned.
            if ((screen.pixel(x, y) & 0xFFFFFF) == (kPanelGrey & 0xFFFFFF) &&
                (screen.pixel(area.right(), area.bottom()) & 0xFFFFFF) == (kPanelGrey & 0xFFFFFF) &&
                AllGrey(screen, area))
                return area;
        }
    }
    return std::nullopt;
}

// Calls done at least once, then every 200 ms. It returns true as soon as a call returns true, and
// false once more than the given milliseconds have passed without one.
bool WaitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(200);
    }
    return true;
}

// Starts the copy of the program in the test's folder and kills it when the object is destroyed,
// so each scope's window ends with its scope.
class DesktopProgram
{
public:
    DesktopProgram(const TempFolder& folder, const QStringList& arguments)
    {
        process_.setProgram(QString::fromStdString(folder.File("varno")));
        process_.setArguments(arguments);
        // The program's error output goes to the test's own. Its standard output stays in the
        // QProcess and is never read.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        // A failed start is recorded but the test goes on; Running() then reports false, and the
        // waits below end.
        if (!process_.waitForStarted(10000))
            ADD_FAILURE() << "cannot start " << process_.program().toStdString() << ": "
                          << process_.errorString().toStdString();
    }
    ~DesktopProgram()
    {
        // Waiting after the kill keeps this run from overlapping the next start from the same
        // folder.
        process_.kill();
        process_.waitForFinished(10000);
    }
    bool Running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

TEST(DesktopProgram, StartedWithAFileItShowsTheFilesPictureInThePreview)
{
    TempFolder folder;
    // The program runs from the temporary folder with the format file beside it under its own
    // name. HOME points there too, so every start sees the same home folder.
    std::filesystem::copy_file(programPath, folder.File("varno"));
    std::filesystem::copy_file(formatFilePath,
                               folder.File(std::filesystem::path(formatFilePath).filename().string()));
    qputenv("HOME", QByteArray::fromStdString(folder.Path()));
    // The clip is 320 × 240, so 4:3, with one default audio track. That shape is what the final
    // check's black bars beside the picture come from.
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Width = 320;
    video.Height = 240;
    video.BitRate = 800000;
    recipe.Video = video;
    recipe.Audio.push_back(AudioTrack{});
    const std::string clip = folder.File("clip.mp4");
    WriteMediaFile(clip, recipe);

    // Found with the first start and reused for the second, since the window opens at the same
    // place both times.
    std::optional<QRect> panel;
    {
        // The wait ends when the grey panel is found, or when the program exits before showing it.
        // Leaving the block kills this first program.
        DesktopProgram empty(folder, {});
        ASSERT_TRUE(WaitFor(
            [&] {
                panel = FindGreyPanel(GrabScreen());
                return panel.has_value() || !empty.Running();
            },
            30000));
        ASSERT_TRUE(panel.has_value()) << "the program ended before its window showed";
    }
    // Makes sure the first window is gone, so the second program's check cannot count the old grey
    // panel.
    ASSERT_TRUE(WaitFor([&] { return AllGrey(GrabScreen(), *panel) == false; }, 10000))
        << "the first window did not go away";

    DesktopProgram withFile(folder, {QString::fromStdString(clip)});
    // coloured counts pixels that are neither grey nor black, and colours counts distinct colours.
    // Both live outside the lambda so the failure message can report the last grab.
    int coloured = 0;
    int colours = 0;
    const bool shown = WaitFor(
        [&] {
            const QImage screen = GrabScreen();
            QSet<QRgb> seen;
            // Reset on every poll, because each poll counts a fresh screenshot.
            coloured = 0;
            for (int y = panel->top(); y <= panel->bottom(); ++y) {
                for (int x = panel->left(); x <= panel->right(); ++x) {
                    const QRgb pixel = screen.pixel(x, y) & 0xFFFFFF;
                    seen.insert(pixel);
                    // Black is left out because it belongs to the bars. At 171 pixels high and
                    // 4:3, the picture is 228 wide, which gives 38988 of the 41553 pixels, above
                    // the 20776 needed.
                    if (pixel != (kPanelGrey & 0xFFFFFF) && pixel != 0)
                        ++coloured;
                }
            }
            // More than 100 distinct colours rules out the panel being filled with one flat colour
            // other than grey.
            colours = static_cast<int>(seen.size());
            // The picture fills the panel's height at 4:3, with black bars beside it.
            return coloured > kPanelSize.width() * kPanelSize.height() / 2 && colours > 100;
        },
        30000);
    EXPECT_TRUE(shown) << coloured << " pixels of the picture, " << colours << " colours";
    // The program opened with a file must still be running after its picture has shown.
    EXPECT_TRUE(withFile.Running());
}

} // namespace
} // namespace varno::test

// InitGoogleTest first removes its own flags from argv. Exactly two arguments must then remain, or
// the program exits with status 2.
int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: %s PROGRAM FORMAT_FILE\n", argv[0]);
        return 2;
    }
    varno::test::programPath = argv[1];
    varno::test::formatFilePath = argv[2];
    // Sets the X11 platform before the QGuiApplication is built. The application must exist before
    // GrabScreen asks for the primary screen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
