// The main window's preview: plays the selected job's source in the picture panel through the shared
// preview, drives the time labels and the play, pause, stop and snapshot buttons, keeps volume and mute
// in the settings and saves snapshots of the picture shown. It follows the selected row: a row selected
// while nothing plays shows its first picture, paused, and Play plays the row selected.
#pragma once

#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "player/player.h"
#include "profiles/ini_file.h"
#include "render/frame_edits.h"
#include "ui/preview/preview.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QToolButton;
class QTreeWidget;

namespace varno::ui {

class SeekBar;
class VideoPanel;

struct PreviewControls
{
    VideoPanel* Panel;
    SeekBar* Seek;
    QLabel* Position;
    QLabel* Length;
    QToolButton* Play;
    QToolButton* Pause;
    QToolButton* Stop;
    QToolButton* Snapshot;
    QCheckBox* Mute;
    QSlider* Volume;
    QPlainTextEdit* Log; // hidden: file reports and load errors
};

struct PreviewServices
{
    const IniFile& Settings;
    Prompter& MessageBoxes;
    DesktopLauncher& Desktop;
    // The preview the window shares with the editing dialogs.
    Preview& Shared;
    // The job list: play opens the selected row's source.
    QTreeWidget& Jobs;
    // The "Add" command; with an empty list, play asks for files and plays once they are added.
    std::function<void()> AddFiles;
};

class MainPreview : public QObject
{
public:
    MainPreview(PreviewServices services, PreviewControls controls, QObject* parent = nullptr);
    ~MainPreview() override;

    // Play: resumes the paused preview of the selected row, or opens the selected row's source (the
    // first row when none is selected; with an empty list, asks for files first).
    void Play();
    void Pause();
    // Stops playback and waits for the player; the controls return to their stopped state.
    void Stop();
    void Snapshot();
    // Space: pauses what plays, plays otherwise.
    void TogglePlayPause();
    // Opens the selected row's source paused on its first picture; nothing while it plays.
    void ShowSelectedPaused();
    // The selected row changed: while nothing plays, it is shown, paused.
    void SelectionChanged();
    // The end of adding files: plays when play was waiting for them.
    void FilesAdded();
    // The Add command ended without files: play no longer waits for them.
    void AddCancelled() { playAfterAdd_ = false; }

    // At the window's first show: the stopped controls and the stored volume and mute.
    void SetUp();
    // The window closes: playback stops without waiting.
    void Close();

    Preview& ThePreview() { return preview_; }
    bool Paused() const { return paused_; }
    bool Stopped() const { return stopped_; }
    bool PlayAfterAdd() const { return playAfterAdd_; }
    std::int64_t Duration() const { return preview_.Duration(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LoadLibraries();
    // Opens the selected row's source; false when nothing could be opened.
    bool OpenSelected(bool paused);
    void ShowPlaying();
    void ShowPaused();
    void ShowStopped();
    void RestoreVolumeAndMute();

    // The preview's events, on the main thread.
    void FileOpened(const PreviewFile& file);
    void OpenFailed(const std::string& message);
    void PositionChanged(std::int64_t pts);
    void Ended();
    void VolumeMoved(int value);

    PreviewServices services_;
    PreviewControls controls_;
    Preview& preview_;
    PreviewView view_;
    // The source the preview holds open, paused or playing; empty when stopped.
    std::string openSource_;
    bool paused_ = false;
    bool stopped_ = true;
    bool playAfterAdd_ = false;
    bool restoringVolume_ = false;
};

} // namespace varno::ui
