/*
 * Builds and keeps the job list's rows: each JobRow holds a JobRecord and shows its source,
 * lengths, destination, status and subtitles in the job columns. Rows come from added files
 * through AppendJob or from saved jobs through AddSavedJobs, and go back out through ListedJobs.
 * ShowDestinations names the outputs anew across the whole list and shares one set of taken names,
 * so that rows do not get the same name. The selection helpers count a row as chosen only when it
 * is both current and selected. JobFileFilter turns the kFilters table into the open dialog's
 * filter string.
 */
#include "ui/main_window/job_list.h"

#include "jobs/job_lengths.h"
#include "jobs/job_profile.h"
#include "profiles/format_parameters.h"
#include "profiles/output_file_name.h"
#include "profiles/settings_keys.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <set>

namespace varno::ui {

namespace {
// One open-dialog filter: the label shown, and its patterns separated by semicolons.
struct FilterEntry
{
    const char* Description;
    const char* Patterns;
};

// Entries appear in the dialog in this order; the last one accepts any file.
constexpr FilterEntry kFilters[] = {
    {"All Supported Video Formats",
     "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.3G2;*.M4V;*.MP4;*.MPG;"
     "*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;"},
    {"All Supported Audio Formats",
     "*.MP3;*.AAC;*.WAV;*.WMA;*.OGG;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;"
     "*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;"},
    {"AVI files (*.avi)", "*.avi"},
    {"MPEG4 files (*.mp4)", "*.mp4"},
    {"MPEG files (*.mpg,*.mpeg)", "*.mpg;*.mpeg"},
    {"3GP files (*.3gp,*.3g2)", "*.3gp;*.3g2"},
    {"Itunes Video files (*.m4v)", "*.m4v"},
    {"Windows Media files (*.wmv,*.asf)", "*.wmv;*.asf"},
    {"Real Media files (*.rm,*.rmvb)", "*.rm;*.rmvb"},
    {"Video CD files (*.dat)", "*.dat"},
    {"Quick Time files (*.mov)", "*.mov"},
    {"Flash Video files (*.flv)", "*.flv"},
    {"Matroska Video files (*.mkv)", "*.mkv"},
    {"MJPEG Video files (*.mjpg,*.mjpeg)", "*.mjpg;*.mjpeg"},
    {"Animated GIF files (*.gif)", "*.gif"},
    {"H.264/MPEG4 AVC Video files (*.mts,*.m2ts)", "*.mts;*.m2ts"},
    {"DVD video object files (*.vob)", "*.vob"},
    {"MPEG-1 Video files (*.mpv)", "*.mpv"},
    {"Video Transport Stream files (*.ts)", "*.ts"},
    {"TP Video files (*.tp)", "*.tp"},
    {"Maceomeida Flash files (*.swf)", "*.swf"},
    {"MP3 Audio files (*.mp3)", "*.mp3"},
    {"Advanced Audio Coding files (*.aac)", "*.aac"},
    {"Monkey's Audio files (*.ape)", "*.ape"},
    {"Ogg Vorbis Audio files (*.ogg)", "*.ogg"},
    {"Windows Media Audio files (*.wma)", "*.wma"},
    {"MusePack Audio files (*.mpc)", "*.mpc"},
    {"MPEG Audio files (*.mpa)", "*.mpa"},
    {"MPEG-4 Audio files (*.m4a)", "*.m4a"},
    {"Matroska Audio files (*.mka)", "*.mka"},
    {"DTS Audio files (*.dts)", "*.dts"},
    {"Audio Codec 3 files (*.ac3)", "*.ac3"},
    {"Speex Audio files (*.spx)", "*.spx"},
    {"Real Audio files (*.ra,*.ram)", "*.ra;*.ram"},
    {"MPEG Layer II Compressed Audio files (*.mp2)", "*.mp2"},
    {"All files (*.*)", "*.*"},
};
} // namespace

// Compares the exact source text row by row, so paths that differ only in letter case or in
// separators count as different files.
bool Listed(const QTreeWidget& list, const QString& path)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        if (list.topLevelItem(row)->text(kSourceColumn) == path)
            return true;
    }
    return false;
}

void JobRow::ShowStatus(JobStatus status, const std::string& message)
{
    status_ = status;
    // Only a failure keeps its message; any other status clears it, so the tooltips show a reason
    // only for failed jobs.
    statusMessage_ = status == JobStatus::Failed ? message : std::string();
    // Quietly: the list's change signal would have the window name the outputs anew, which a run whose
    // outputs are set up must not see.
    const QSignalBlocker quiet(treeWidget());
    const QString reason = QString::fromStdString(statusMessage_);
    setText(kProgressColumn, QString::fromStdString(StatusText(status)));
    const QString path = QString::fromStdString(record_->SourceFile);
    // The source column's tooltip is the path, plus the reason on a new line when there is one;
    // the other columns show only the reason, which is blank unless the job failed.
    for (int column = 0; column < columnCount(); ++column)
        setToolTip(column,
                   column == kSourceColumn ? (reason.isEmpty() ? path : path + "\n" + reason) : reason);
}

void JobRow::ShowLengths()
{
    setText(kLengthColumn, QString::fromStdString(RoundedLengthText(record_->Duration)));
    setText(kTrimmedLengthColumn, QString::fromStdString(RoundedLengthText(TrimmedMicroseconds(*record_))));
}

void JobRow::ShowSubtitles()
{
    const SubtitleChoice& choice = record_->Subtitles;
    QString text;
    // The stream number is shown counted from 1, so stream 0 reads "Stream 1"; with no choice the
    // cell stays empty, and " (kept)" is only added to text that is not empty.
    if (choice.Source == SubtitleSource::File)
        text = QFileInfo(QString::fromStdString(choice.File)).fileName();
    else if (choice.Source == SubtitleSource::Stream)
        text = QStringLiteral("Stream %1").arg(choice.Stream + 1);
    if (!text.isEmpty() && choice.Keep)
        text += " (kept)";
    setText(kSubtitlesColumn, text);
}

QString JobFileFilter()
{
    QStringList entries;
    for (const FilterEntry& entry : kFilters) {
        // The dialog matches patterns separated by blanks, in any letter case.
        QString patterns = QString::fromLatin1(entry.Patterns).split(';', Qt::SkipEmptyParts).join(' ');
        entries << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(entry.Description), patterns);
    }
    // Qt file dialogs separate filter entries with ";;".
    return entries.join(";;");
}

void AppendJob(QTreeWidget& list, const QString& path, int position, std::int64_t duration,
               const std::string& destination, const std::string& zoom, const SubtitleChoice& subtitles)
{
    // Example: a duration of 90,500,000 microseconds stores 90 whole seconds; a zero or negative
    // duration stores 0 in both fields.
    const int seconds = duration > 0 ? static_cast<int>(duration / 1000000) : 0;
    auto record = std::make_unique<JobRecord>();
    // The position the file had in the list of added paths.
    record->BatchIndex = position;
    record->SourceFile = path.toStdString();
    record->DestFile = destination;
    record->DurationSec = seconds;
    record->Duration = duration > 0 ? duration : 0;
    record->Zoom = zoom;
    record->Subtitles = subtitles;
    auto* row = new JobRow(std::move(record));
    row->setText(kSourceColumn, path);
    row->ShowLengths();
    row->ShowSubtitles();
    row->ShowStatus(JobStatus::NotConverted);
    row->setText(kDestinationColumn, QFileInfo(QString::fromStdString(destination)).fileName());
    // Every added row is checkable and starts checked.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(kSourceColumn, Qt::Checked);
    list.addTopLevelItem(row);
    // Each append makes the first row current, not the new one, and scrolls back to it.
    list.setCurrentItem(list.topLevelItem(0));
    list.scrollToItem(list.currentItem());
    list.viewport()->update();
}

void ShowDestinations(QTreeWidget& list, const IniFile& settings, const IniFile& formatFile)
{
    const std::string folder = StoredOutputFolder(settings);
    const std::string extension =
        ReadJobProfile(settings, formatFile, StoredFormatCode(settings)).Extension();
    std::set<std::string> taken;
    // Two passes: checked rows are named first and their names go into `taken` before any
    // unchecked row is named.
    for (const bool checked : {true, false}) {
        for (int position = 0; position < list.topLevelItemCount(); ++position) {
            auto* row = dynamic_cast<JobRow*>(list.topLevelItem(position));
            if (!row || (row->checkState(kSourceColumn) == Qt::Checked) != checked)
                continue;
            JobRecord& record = row->Record();
            // A converted job's name is the file it wrote, which a new name would only hide.
            if (row->Status() != JobStatus::Done || record.DestFile.empty())
                record.DestFile = OutputFileNameIn(folder, record.SourceFile, extension, taken);
            // A finished row that keeps its name still puts it in `taken`, so no later row is
            // given the same name.
            taken.insert(record.DestFile);
            row->setText(kDestinationColumn, QFileInfo(QString::fromStdString(record.DestFile)).fileName());
        }
    }
}

void RemoveSelectedJob(QTreeWidget& list)
{
    QTreeWidgetItem* selected = list.currentItem();
    // Only a row that is both current and selected is removed.
    if (!selected || !selected->isSelected())
        return;
    const int position = list.indexOfTopLevelItem(selected);
    // takeTopLevelItem detaches the row from the list, and delete frees it.
    delete list.takeTopLevelItem(position);
    const int count = list.topLevelItemCount();
    if (count > 0) {
        // The row now at the removed one's position becomes current, or the last row when the last
        // one was removed: removing position 4 of 5 rows leaves 4 rows, and min(4, 3) selects
        // position 3.
        list.setCurrentItem(list.topLevelItem(std::min(position, count - 1)));
        list.scrollToItem(list.currentItem());
    }
    list.viewport()->update();
}

void ClearJobs(QTreeWidget& list, ConvertComponent& component)
{
    // An empty list returns at once, so the component is not asked to clear its tasks.
    if (list.topLevelItemCount() == 0)
        return;
    component.ClearTasks();
    list.clear();
}

std::vector<SavedJob> ListedJobs(const QTreeWidget& list)
{
    std::vector<SavedJob> jobs;
    for (int position = 0; position < list.topLevelItemCount(); ++position) {
        // Rows that are not JobRow items are skipped.
        if (const JobRow* row = JobRowAt(list, position))
            jobs.push_back({row->Record(), row->checkState(kSourceColumn) == Qt::Checked, row->Status(),
                            row->StatusMessage()});
    }
    return jobs;
}

void AddSavedJobs(QTreeWidget& list, std::vector<SavedJob> jobs)
{
    for (SavedJob& job : jobs) {
        // The saved record is moved into the new row rather than copied field by field.
        auto* row = new JobRow(std::make_unique<JobRecord>(std::move(job.Record)));
        row->setText(kSourceColumn, QString::fromStdString(row->Record().SourceFile));
        row->setText(kDestinationColumn,
                     QFileInfo(QString::fromStdString(row->Record().DestFile)).fileName());
        row->ShowLengths();
        row->ShowSubtitles();
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(kSourceColumn, job.Checked ? Qt::Checked : Qt::Unchecked);
        list.addTopLevelItem(row);
        // The saved status and message are restored after the row joins the list; a Failed status
        // brings its reason back into the tooltips.
        row->ShowStatus(job.Status, job.Message);
    }
}

JobRow* JobRowAt(const QTreeWidget& list, int position)
{
    return dynamic_cast<JobRow*>(list.topLevelItem(position));
}

JobRecord* SelectedJob(QTreeWidget& list)
{
    auto* row = dynamic_cast<JobRow*>(list.currentItem());
    // Null when nothing is current, when the current item is not a JobRow, or when it is current
    // but not selected.
    return row && row->isSelected() ? &row->Record() : nullptr;
}

JobRow* FocusedJob(QTreeWidget& list)
{
    // With no current row and a list that is not empty, the first row is made current and selected
    // and the list takes focus, so the command acts on the first job; an empty list gives null.
    if (!list.currentItem() && list.topLevelItemCount() > 0) {
        list.setCurrentItem(list.topLevelItem(0));
        list.topLevelItem(0)->setSelected(true);
        list.setFocus();
    }
    auto* row = dynamic_cast<JobRow*>(list.currentItem());
    return row && row->isSelected() ? row : nullptr;
}

} // namespace varno::ui
