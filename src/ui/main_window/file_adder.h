// Adds files to the job list without holding up the window: a thread of its own reads them one after
// another (a file on a slow disk takes as long as it takes) and hands each result over; the rows are
// made on the window's thread, in the order the files were given. Files that cannot be added are named
// in one message at the end; folders and files already listed are passed over quietly. A subtitle file
// beside a source under its name ("film.srt", "film.en.srt") becomes its job's subtitles.
#pragma once

#include "devices/prompter.h"
#include "jobs/source_probe.h"
#include "jobs/subtitle_choice.h"
#include "profiles/ini_file.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;

namespace varno::ui {

class AddFilesProgress;

inline constexpr const char* kNotAddedMessage = "These files could not be added:";

class FileAdder
{
public:
    using SourceProbe =
        std::function<ProbedSource(const std::string& path, const std::function<bool()>& stopped)>;

    // `probe` reads one file (the real probe unless a test slows it down).
    FileAdder(QTreeWidget& list, const IniFile& settings, const IniFile& formatFile, Prompter& prompter,
              SourceProbe probe = ProbeSource);
    // Stops the reading; no more rows are made. Waits a moment for the reading thread to end, and lets
    // it end on its own when a read hangs in the system (a disk that no longer answers).
    ~FileAdder();
    FileAdder(const FileAdder&) = delete;
    FileAdder& operator=(const FileAdder&) = delete;

    // Starts adding `paths`; `done` gets the number of rows added once every file is handled or the user
    // stopped adding. False, and nothing started, while files are still being added.
    bool Start(const QStringList& paths, std::function<void(int added)> done);
    bool Busy() const { return busy_; }

private:
    struct Pending
    {
        int Position = 0;
        QString Path;
    };
    // A file read, or the end of the reading.
    struct Read
    {
        Pending File;
        ProbedSource Source;
        SubtitleChoice Subtitles; // a subtitle file found beside the source under its name
        bool End = false;
    };
    // What the window's thread and the reading thread share.
    struct Reading;

    // Makes the rows of the files read so far, in order. A message box while a row is made (an output
    // folder that cannot be created) serves events; the files read meanwhile wait for this loop.
    void TakeReads();
    void Take(const Read& read);
    void Finish();
    void StopReading();

    QTreeWidget& list_;
    const IniFile& settings_;
    const IniFile& formatFile_;
    Prompter& prompter_;
    SourceProbe probe_;

    bool busy_ = false;
    bool taking_ = false;
    std::shared_ptr<Reading> reading_;
    std::unique_ptr<AddFilesProgress> progress_;
    std::function<void(int)> done_;
    std::string zoom_;
    std::string extension_;
    int added_ = 0;
    std::vector<std::string> failures_;
};

} // namespace varno::ui
