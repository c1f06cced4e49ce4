#include "ui/main_window/file_adder.h"

#include "jobs/job_profile.h"
#include "jobs/job_subtitles.h"
#include "jobs/run_events.h"
#include "media/main_thread.h"
#include "profiles/output_file_name.h"
#include "profiles/settings_keys.h"
#include "ui/main_window/add_files_progress.h"
#include "ui/main_window/job_list.h"

#include <QSet>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace varno::ui {

namespace {
// How long closing waits for a read to notice it should stop.
constexpr std::chrono::seconds kStopWait{2};
} // namespace

// What the window's thread and the reading thread share. The reading thread holds it too, so that it
// may outlive the adder when a read hangs.
struct FileAdder::Reading
{
    std::atomic<bool> Stopped{false};
    std::mutex Lock;
    std::condition_variable Ended;
    bool Over = false;          // under Lock: the reading thread is done
    FileAdder* Owner = nullptr; // under Lock: where reads go; none once the adder stops the reading
    std::deque<Read> Reads;     // under Lock
    std::thread Thread;

    // On the reading thread: false once nobody takes reads any more.
    static bool Hand(const std::shared_ptr<Reading>& reading, Read read)
    {
        {
            std::lock_guard lock(reading->Lock);
            if (reading->Owner == nullptr)
                return false;
            reading->Reads.push_back(std::move(read));
        }
        // The owner is set and cleared on the window's thread, where the call runs.
        PostToMainThread([reading] {
            FileAdder* owner = nullptr;
            {
                std::lock_guard lock(reading->Lock);
                owner = reading->Owner;
            }
            if (owner)
                owner->TakeReads();
        });
        return true;
    }
};

FileAdder::FileAdder(QTreeWidget& list, const IniFile& settings, const IniFile& formatFile,
                     Prompter& prompter, SourceProbe probe)
    : list_(list), settings_(settings), formatFile_(formatFile), prompter_(prompter), probe_(std::move(probe))
{
}

FileAdder::~FileAdder()
{
    StopReading();
}

void FileAdder::StopReading()
{
    if (!reading_)
        return;
    const std::shared_ptr<Reading> reading = std::move(reading_);
    reading->Stopped = true;
    std::unique_lock lock(reading->Lock);
    reading->Owner = nullptr;
    if (reading->Ended.wait_for(lock, kStopWait, [&] { return reading->Over; })) {
        lock.unlock();
        reading->Thread.join();
    } else {
        reading->Thread.detach();
    }
}

bool FileAdder::Start(const QStringList& paths, std::function<void(int added)> done)
{
    if (busy_)
        return false;
    StopReading();
    // The same profile reading as a run's, so a job shows the zoom mode and output name it will get.
    const JobProfile profile = ReadJobProfile(settings_, formatFile_, StoredFormatCode(settings_));
    zoom_ = profile.Zoom();
    extension_ = profile.Extension();
    std::vector<Pending> files;
    QSet<QString> given;
    for (int position = 0; position < paths.size(); ++position) {
        if (Listed(list_, paths[position]) || given.contains(paths[position]))
            continue;
        given.insert(paths[position]);
        files.push_back({position, paths[position]});
    }
    busy_ = true;
    added_ = 0;
    failures_.clear();
    done_ = std::move(done);
    PrepareMainThreadWakeUp();
    reading_ = std::make_shared<Reading>();
    reading_->Owner = this;
    progress_ = std::make_unique<AddFilesProgress>(list_.window(), static_cast<int>(paths.size()),
                                                   [reading = reading_.get()] { reading->Stopped = true; });
    reading_->Thread = std::thread([reading = reading_, probe = probe_, files = std::move(files)] {
        const auto stopped = [&reading] {
            return reading->Stopped.load();
        };
        for (const Pending& file : files) {
            if (stopped())
                break;
            const std::string path = file.Path.toStdString();
            ProbedSource source = probe(path, stopped);
            SubtitleChoice subtitles = source.Opened ? SubtitlesForAddedFile(path) : SubtitleChoice{};
            if (!Reading::Hand(reading, {file, std::move(source), std::move(subtitles), false}))
                break;
        }
        Reading::Hand(reading, {{}, {}, {}, true});
        std::lock_guard lock(reading->Lock);
        reading->Over = true;
        reading->Ended.notify_all();
    });
    return true;
}

void FileAdder::TakeReads()
{
    if (taking_ || !reading_)
        return;
    taking_ = true;
    for (;;) {
        Read read;
        {
            std::lock_guard lock(reading_->Lock);
            if (reading_->Reads.empty())
                break;
            read = std::move(reading_->Reads.front());
            reading_->Reads.pop_front();
        }
        if (read.End) {
            taking_ = false;
            Finish();
            return;
        }
        Take(read);
    }
    taking_ = false;
}

void FileAdder::Take(const Read& read)
{
    const Pending& file = read.File;
    const ProbedSource& source = read.Source;
    // Once the user has stopped adding, files read meanwhile are not added either.
    if (reading_->Stopped)
        return;
    progress_->Show(file.Position);
    if (source.Folder || Listed(list_, file.Path))
        return;
    const std::string path = file.Path.toStdString();
    if (!source.Opened) {
        failures_.push_back(FailureText(path, source.Error));
        return;
    }
    const std::string destination = OutputFileName(settings_, prompter_, path, extension_);
    AppendJob(list_, file.Path, file.Position, source.Duration, destination, zoom_, read.Subtitles);
    ++added_;
}

void FileAdder::Finish()
{
    StopReading();
    progress_.reset();
    if (!failures_.empty()) {
        std::string text = kNotAddedMessage;
        for (const std::string& failure : failures_)
            text += "\n" + failure;
        failures_.clear();
        prompter_.Show(text, "Warning", PromptIcon::Exclamation);
    }
    busy_ = false;
    if (auto done = std::move(done_))
        done(added_);
}

} // namespace varno::ui
