// The choices a profile starts with before the user has stored any: what its "Default" button would
// store, worked out without writing anything.
#pragma once

#include "jobs/job_profile.h"
#include "profiles/ini_file.h"

namespace varno {

// Each list's default position of profile `code` in the format-parameter file, in the engine's terms
// ("mpeg-4" as "mpeg4", "stereo 2 channels" as "2", "100%" as "256"), and the zoom "full". A group
// without encoders (the pictures of an audio profile) has no choices.
StoredChoices DefaultChoices(const IniFile& formatFile, int code);

} // namespace varno
