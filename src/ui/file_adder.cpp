/*
 * Adds chosen source files to the job list without blocking the window. Start drops paths already
 * listed or given twice, then a reading thread probes each file in order and hands every result,
 * and a final end marker, into a locked queue. Each hand-off queues a call on the main thread,
 * where TakeReads drains the queue, Take appends a job for each opened source and gathers
 * failures, and Finish joins the thread, shows the failures in one warning and passes the count
 * added to the caller's callback. The stop flag is read on both threads, and a second batch is
 * refused while one runs.
 */
#include "ui/file_adder.h"

#include "jobs/job_profile.h"
#include "jobs/run_events.h"
#include "profiles/output_file_name.h"
#include "profiles/settings_keys.h"
#include "ui/add_files_progress.h"
#include "ui/job_list.h"

#include <QMetaObject>
#include <QSet>
#include <QTreeWidget>

namespace varno::ui {

FileAdder::FileAdder(QTreeWidget& list, const IniFile& settings, const IniFile& formatFile, Prompter& prompter,
                     SourceProbe probe)
    : list_(list), settings_(settings), formatFile_(formatFile), prompter_(prompter), probe_(std::move(probe))
{
}

FileAdder::~FileAdder()
{
    // Stops and joins the reading thread so it never outlives the members it reads.
    StopReading();
}

void FileAdder::StopReading()
{
    // The flag is raised before the join so the reading loop, and a probe in progress through its
    // stop callback, can end and let the join return.
    stopped_ = true;
    if (reader_.joinable())
        reader_.join();
}

bool FileAdder::Start(const QStringList& paths, std::function<void(int added)> done)
{
    // A batch in progress refuses a new one; the caller gets false and its callback is never
    // called.
    if (busy_)
        return false;
    // Joins a thread left from an earlier batch before reader_ is assigned again, since assigning
    // to a joinable std::thread terminates the program.
    StopReading();
    // The same profile reading as a run's, so a job shows the zoom mode and output name it will get.
    const JobProfile profile = ReadJobProfile(settings_, formatFile_, StoredFormatCode(settings_));
    zoom_ = profile.Zoom();
    extension_ = profile.Extension();
    std::vector<Pending> files;
    QSet<QString> given;
    for (int position = 0; position < paths.size(); ++position) {
        // Position keeps the index in `paths`, so skipped paths still count in the progress total
        // given below.
        if (Listed(list_, paths[position]) || given.contains(paths[position]))
            continue;
        given.insert(paths[position]);
        files.push_back({position, paths[position]});
    }
    busy_ = true;
    stopped_ = false;
    added_ = 0;
    failures_.clear();
    reads_.clear();
    done_ = std::move(done);
    // Cancel on the progress window only raises the stop flag; the thread then ends and the end
    // marker still arrives.
    progress_ = std::make_unique<AddFilesProgress>(list_.window(), static_cast<int>(paths.size()),
                                                   [this] { stopped_ = true; });
    reader_ = std::thread([this, files = std::move(files)] { ReadAll(files); });
    return true;
}

// On the reading thread.
void FileAdder::ReadAll(const std::vector<Pending>& files)
{
    for (const Pending& file : files) {
        if (stopped_)
            break;
        // The probe gets a callback that reads the stop flag, so a long read can give up early.
        Hand({file, probe_(file.Path.toStdString(), [this] { return stopped_.load(); }), false});
    }
    // The end marker is handed even after a stop, so Finish always runs on the main thread.
    Hand({{}, {}, true});
}

void FileAdder::Hand(Read read)
{
    {
        std::lock_guard lock(readsLock_);
        reads_.push_back(std::move(read));
    }
    // Queued, so TakeReads runs later on this object's thread; a later queued call may find the
    // queue already emptied by an earlier one.
    QMetaObject::invokeMethod(this, [this] { TakeReads(); }, Qt::QueuedConnection);
}

void FileAdder::TakeReads()
{
    // A call that arrives while an earlier one is still draining returns at once; the running loop
    // takes what was queued.
    if (taking_)
        return;
    taking_ = true;
    for (;;) {
        Read read;
        {
            std::lock_guard lock(readsLock_);
            if (reads_.empty())
                break;
            read = std::move(reads_.front());
            reads_.pop_front();
        }
        // The queue keeps order, so the end marker comes after every read and Finish runs only
        // once all were taken.
        if (read.End) {
            taking_ = false;
            Finish();
            return;
        }
        Take(read.File, read.Source);
    }
    taking_ = false;
}

void FileAdder::Take(const Pending& file, const ProbedSource& source)
{
    // Once the user has stopped adding, files read meanwhile are not added either.
    if (stopped_)
        return;
    progress_->Show(file.Position);
    // Folders are skipped without a message; the Listed check catches a path added to the list
    // while it was being read.
    if (source.Folder || Listed(list_, file.Path))
        return;
    const std::string path = file.Path.toStdString();
    if (!source.Opened) {
        failures_.push_back(FailureText(path, source.Error));
        return;
    }
    const std::string destination = OutputFileName(settings_, prompter_, path, extension_);
    AppendJob(list_, file.Path, file.Position, source.Duration, destination, zoom_);
    ++added_;
}

void FileAdder::Finish()
{
    if (reader_.joinable())
        reader_.join();
    progress_.reset();
    if (!failures_.empty()) {
        std::string text = kNotAddedMessage;
        for (const std::string& failure : failures_)
            text += "\n" + failure;
        failures_.clear();
        prompter_.Show(text, "Warning", PromptIcon::Exclamation);
    }
    busy_ = false;
    // Moving the callback out clears done_ before it runs, and busy_ is already false, so the
    // callback may start a new batch.
    if (auto done = std::move(done_))
        done(added_);
}

} // namespace varno::ui
