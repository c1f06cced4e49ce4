// The main window's preview: plays the selected job's source in the picture panel with the window's
// own player, drives the seek bar, the time labels and the play, pause, stop and snapshot buttons,
// keeps volume and mute in the settings and saves snapshots of the picture shown.
#pragma once

#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "player/player.h"
#include "profiles/ini_file.h"
#include "render/frame_edits.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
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
    PlayerDevices Devices;
    std::string ExecutableFolder; // ends in "/"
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

    // Play: resumes a paused preview, or opens the selected row's source (the first row when none is
    // selected; with an empty list, asks for files first).
    void Play();
    void Pause();
    // Stops playback and waits for the player; the controls return to their stopped state.
    void Stop();
    void Snapshot();
    // Space: pauses what plays, plays otherwise.
    void TogglePlayPause();
    // Opens the selected row's source paused on its first picture.
    void ShowSelectedPaused();
    // The end of adding files: plays when play was waiting for them.
    void FilesAdded();
    // The Add command ended without files: play no longer waits for them.
    void AddCancelled() { playAfterAdd_ = false; }

    // At the window's first show: the stopped controls and the stored volume and mute.
    void SetUp();
    // The window closes: playback stops without waiting.
    void Close();

    Player& PreviewPlayer() { return player_; }
    bool Paused() const { return paused_; }
    bool Stopped() const { return stopped_; }
    bool PlayAfterAdd() const { return playAfterAdd_; }
    std::int64_t Duration() const { return duration_; }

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

    // The player's events, on the main thread.
    void OpenFailed(const std::string& message);
    void FileOpened(std::int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                    int& screenHeight);
    void PositionChanged(std::int64_t pts);
    void StateChanged(PlayState state);
    void SeekReleased(int value);
    void VolumeMoved(int value);

    PreviewServices services_;
    PreviewControls controls_;
    Player player_;
    bool paused_ = false;
    bool stopped_ = true;
    bool playAfterAdd_ = false;
    bool restoringVolume_ = false;
    std::int64_t duration_ = 0;
    // Set while the window moves the seek bar itself.
    bool seekBarGuard_ = false;
    VideoPanel* previewPanel_ = nullptr;
    // The layers of the job playing, drawn by the hook on the player's video thread.
    std::mutex editsMutex_;
    FrameEdits edits_;
};

} // namespace varno::ui
