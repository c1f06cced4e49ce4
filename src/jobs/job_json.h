// A job record as a JSON object and back, every field of it: the job list file stores the records so
// that a restarted program gets back each job with its trim, crop, effects and watermarks.
#pragma once

#include "jobs/job_record.h"

#include <QJsonObject>
#include <optional>

namespace varno {

QJsonObject JobRecordToJson(const JobRecord& job);

// Nothing when a field is missing or of the wrong kind: a record read in part would convert other
// edits than the user set.
std::optional<JobRecord> JobRecordFromJson(const QJsonObject& object);

} // namespace varno
