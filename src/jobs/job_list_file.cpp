/*
 * Reads and writes the job list as one JSON document tagged with a format name and version. Each
 * entry holds the check, the status name, the failure message and the record in job_json's form.
 * Loading takes the whole file or nothing, so one bad entry sets aside the whole file. Saving
 * always writes the whole list through ReplaceFileAtomically.
 */
#include "jobs/job_list_file.h"

#include "jobs/job_json.h"
#include "profiles/atomic_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>

namespace varno {

namespace {

constexpr const char* kFormatKey = "format";
constexpr const char* kFormatName = "varno-job-list";
constexpr const char* kVersionKey = "version";
constexpr int kVersion = 1;

std::optional<std::vector<SavedJob>> ParseJobs(const std::string& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    // Another program's file or another version's fails here; toInt(-1) makes a missing or
    // non-integer version fail too.
    if (top.value(kFormatKey).toString() != kFormatName || top.value(kVersionKey).toInt(-1) != kVersion ||
        !top.value("jobs").isArray())
        return std::nullopt;
    std::vector<SavedJob> jobs;
    for (const QJsonValue& value : top.value("jobs").toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<JobRecord> record = JobRecordFromJson(entry.value("record").toObject());
        const std::optional<JobStatus> status =
            StatusFromName(entry.value("status").toString().toStdString());
        // Checked after all reads, since reads from a non-object entry only see an empty object;
        // one bad entry refuses the whole file.
        if (!value.isObject() || !record || !status || !entry.value("checked").isBool() ||
            !entry.value("message").isString())
            return std::nullopt;
        jobs.push_back({*record, entry.value("checked").toBool(), *status,
                        entry.value("message").toString().toStdString()});
    }
    return jobs;
}

std::string SetAside(const std::string& path)
{
    const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    std::string aside = path + "." + stamp + ".damaged";
    // A second damaged file in the same second gets -1, -2 and so on, so an earlier set-aside file
    // is not overwritten.
    for (int copy = 1; std::filesystem::exists(aside); ++copy)
        aside = path + "." + stamp + "-" + std::to_string(copy) + ".damaged";
    // Empty when the rename fails.
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

} // namespace

std::string JobListPath(const std::string& settingsPath)
{
    return (std::filesystem::path(settingsPath).parent_path() / "joblist.json").string();
}

std::string JobListBytes(const std::vector<SavedJob>& jobs)
{
    QJsonArray entries;
    for (const SavedJob& job : jobs) {
        entries.append(QJsonObject{{"checked", job.Checked},
                                   {"status", QString::fromLatin1(StatusName(job.Status))},
                                   {"message", QString::fromStdString(job.Message)},
                                   {"record", JobRecordToJson(job.Record)}});
    }
    const QJsonObject top{{kFormatKey, kFormatName}, {kVersionKey, kVersion}, {"jobs", entries}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented).toStdString();
}

bool SaveJobList(const std::string& path, const std::vector<SavedJob>& jobs)
{
    return ReplaceFileAtomically(path, JobListBytes(jobs), true);
}

LoadedJobList LoadJobList(const std::string& path)
{
    std::error_code error;
    // An error while checking counts as a missing file: the list starts empty and nothing is set
    // aside.
    if (!std::filesystem::exists(path, error))
        return {};
    // An unreadable file takes the same path as an unparsable one and is set aside.
    const std::optional<std::string> bytes = ReadFileBytes(path);
    std::optional<std::vector<SavedJob>> jobs;
    if (bytes)
        jobs = ParseJobs(*bytes);
    if (jobs)
        return {std::move(*jobs), {}};
    const std::string aside = SetAside(path);
    // A file that cannot even be moved is left alone: the next save replaces it.
    return {{}, aside.empty() ? path : aside};
}

void SettleRestoredJobs(std::vector<SavedJob>& jobs)
{
    for (SavedJob& job : jobs) {
        std::error_code error;
        // Done before the source check, so a converting job whose source is gone still loses its
        // partial output and then ends up Missing.
        if (job.Status == JobStatus::Converting) {
            // Removes nothing for an empty output path, and never the source itself when the
            // output path equals it.
            if (!job.Record.DestFile.empty() && job.Record.DestFile != job.Record.SourceFile)
                std::filesystem::remove(job.Record.DestFile, error);
            job.Status = JobStatus::NotConverted;
            job.Message.clear();
        }
        // A check that fails with an error counts as no regular file, so an unreachable source
        // also becomes Missing.
        if (!std::filesystem::is_regular_file(job.Record.SourceFile, error)) {
            job.Status = JobStatus::Missing;
            job.Checked = false;
        } else if (job.Status == JobStatus::Missing) {
            job.Status = JobStatus::NotConverted;
        }
    }
}

} // namespace varno
