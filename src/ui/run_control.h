// Running the checked jobs of the main window: tasks from the job list, the progress window fed from
// the conversion component's events, the rows' progress, and the after-run actions.
#pragma once

#include "engine/convert_component.h"
#include "jobs/after_run.h"
#include "jobs/run_setup.h"
#include "media/bitmap.h"
#include "profiles/ini_file.h"
#include "profiles/prompter.h"
#include "ui/desktop_launcher.h"

#include <QObject>
#include <functional>
#include <memory>

class QTreeWidget;

namespace varno::ui {

class TfrmProgress;

struct RunControlServices
{
    TConvertComponent& Component;
    QTreeWidget& Jobs;
    const IniFile& Settings;
    const IniFile& FormatFile;
    Prompter& MessageBoxes;
    DesktopLauncher& Desktop;
    ShutdownAction& Shutdown;
    std::string ProductTitle;
};

class RunControl : public QObject
{
public:
    RunControl(RunControlServices services, QWidget* window);
    ~RunControl() override;

    // Starts the checked jobs; false when none could start (the reason was shown or logged).
    bool Start();
    bool Running() const { return running_; }
    TfrmProgress& ProgressWindow();
    // The picture the progress window shows: the latest the component delivered.
    const Bitmap& LatestFrame() const { return latestFrame_; }

    // Called on the main thread when the run is over (commands may be enabled again).
    std::function<void()> onRunOver;

private:
    void Progress(const TProgressInfo& info);
    void TaskEnded(const TTerminateInfo& info);

    RunControlServices services_;
    QWidget* window_;
    std::unique_ptr<TfrmProgress> progress_;
    RunPlan plan_;
    Bitmap latestFrame_;
    bool running_ = false;
};

} // namespace varno::ui
