// `ProgressWindow`: the window that stays open while a run converts the checked jobs: job counter, times,
// size, bar, live picture, pause/resume/cancel, snapshot, the two after-run choices and a notice line.
#pragma once

#include "convert/convert_component.h"
#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "profiles/ini_file.h"
#include "update/notice.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace varno::ui {

class ElidedLabel;

struct ProgressWindowServices
{
    ConvertComponent& Component;
    const IniFile& Settings;
    Prompter& MessageBoxes;
    DesktopLauncher& Desktop;
    // The latest preview picture of the run (may be empty), the notice list, the product title and
    // the latest version text.
    std::function<const Bitmap*()> LatestFrame;
    std::function<const std::vector<Notice>&()> Notices;
    std::string ProductTitle;
    std::function<std::string()> LatestVersion;
};

class ProgressWindow : public QDialog
{
public:
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 490;

    ProgressWindow(ProgressWindowServices services, QWidget* parent);

    // Resets the window for a new run and shows it (modal to its parent, without blocking).
    void ShowForRun();
    // The figures of one progress report of job `caption`.
    void ShowProgress(const ProgressInfo& info, const std::string& caption);
    // A job has ended.
    void JobEnded();

    bool OpenFolderAfterRun() const;
    bool ShutDownAfterRun() const;
    // Asked before Cancel, Escape or the title bar closes the window and so stops the run; none or true
    // closes it.
    std::function<bool()> confirmClose;
    // Mirrors the pause state on the main window's own run buttons (true: paused).
    std::function<void(bool paused)> onPauseChanged;
    // Shows the pause state on both windows' buttons without touching the run.
    void ShowPaused(bool paused);

    void SaveSnapshot();
    // Shows a notice picked at random (at show and every 10 s); its text is always plain text.
    void PickNotice();
    // Opens the current notice's web address, with the product title and latest version appended.
    void NoticeClicked();
    // The preview area as shown.
    const QImage& PreviewPicture() const { return preview_; }
    void RefreshPreview();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window like Cancel, which stops the run.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProgressWindowServices services_;
    QPlainTextEdit* notice_;
    QLabel* previewLabel_;
    QImage preview_;
    ElidedLabel* time_;
    ElidedLabel* length_;
    ElidedLabel* size_;
    ElidedLabel* counter_;
    ElidedLabel* output_;
    ElidedLabel* speed_;
    QProgressBar* bar_;
    QCheckBox* shutDown_;
    QCheckBox* open_;
    QPushButton* pause_;
    QPushButton* resume_;
    QTimer previewTimer_;
    QTimer noticeTimer_;
    // The job's converting time: paused spans do not count towards its speed.
    std::int64_t JobMicroseconds() const;
    QElapsedTimer jobClock_;
    ProgressInfo firstReport_; // the job's first report, where the window's clock starts
    QElapsedTimer pauseClock_;
    std::int64_t pausedNanoseconds_ = 0;
    int jobIndex_ = -1;
    std::string noticeAddress_;
};

} // namespace varno::ui
