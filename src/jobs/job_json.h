// A job record as a JSON object and back, every field of it: the job list file stores the records so
// that a restarted program gets back each job with its trim, crop, effects and watermarks.
#pragma once

#include "jobs/job_record.h"

#include <QJsonObject>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

QJsonObject JobRecordToJson(const JobRecord& job);

// The frame edits alone, as the job's worker process receives them: as an object, and as one line of text.
QJsonObject FrameEditsToJson(const FrameEdits& edits);
// False when a field is missing or of the wrong kind.
bool FrameEditsFromJson(const QJsonObject& object, FrameEdits& edits);
std::string EncodeFrameEdits(const FrameEdits& edits);
std::optional<FrameEdits> DecodeFrameEdits(std::string_view text);

// Nothing when a field is missing or of the wrong kind: a record read in part would convert other
// edits than the user set.
std::optional<JobRecord> JobRecordFromJson(const QJsonObject& object);

} // namespace varno
