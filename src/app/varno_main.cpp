// The desktop program: splash, main window, message loop.
#include "app/display_check.h"
#include "devices/qt/application_title.h"
#include "devices/qt/qt_desktop_launcher.h"
#include "devices/qt/qt_prompter.h"
#include "profiles/edition.h"
#include "profiles/file_locations.h"
#include "ui/dialogs/splash_window.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/optical_disc.h"

#include <QFileInfo>
#include <QTimer>
#include <cstdio>

// The prompter and launcher are declared before the main window, so they are destroyed after it.
int main(int argc, char* argv[])
{
    using namespace varno;
    // The display is checked before any Qt object is made. A non-empty problem text goes to
    // stderr, and the program exits with 1.
    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    ui::VarnoApplication application(argc, argv);
    application.setApplicationName("varno");

    const std::string executableFolder = ExecutableFolder();
    // Only General gets the general edition's constants; every other edition gets the Zune ones.
    // Only ProductTitle is used here, as the cover's text.
    const EditionConstants& edition =
        BuiltEdition() == Edition::General ? GeneralEditionConstants() : ZuneEditionConstants();
    ui::CoverWindow cover(QString::fromStdString(executableFolder),
                          QString::fromStdString(edition.ProductTitle));
    // The cover is up before the main window is built, so it shows while that construction runs.
    cover.ShowNow();
    ui::SetApplicationTitle("Varno Video Converter");

    ui::QtPrompter messageBoxes;
    ui::QtDesktopLauncher desktop;
    ui::MainWindow mainWindow({executableFolder, messageBoxes, desktop, ui::IsOnOpticalDisc});
    cover.CloseWhenShowing(&mainWindow);
    mainWindow.show();
    // Files named on the command line (the file manager's "Open with") join the list once the window
    // is up.
    QStringList files;
    // mid(1) skips the program's own name; each argument is made absolute against the current
    // folder at start-up.
    for (const QString& argument : application.arguments().mid(1))
        files << QFileInfo(argument).absoluteFilePath();
    // A zero-delay single shot runs only once exec() has started the event loop. The list is
    // captured by value; the window is captured by reference, and it lives until main returns.
    if (!files.isEmpty())
        QTimer::singleShot(0, &mainWindow,
                           [&mainWindow, files] { ui::Guarded([&] { mainWindow.OpenFiles(files); }); });
    return application.exec();
}
