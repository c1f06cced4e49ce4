// Every output profile a user can pick, for fuzz targets that convert to each of them: the general
// edition's catalog followed by the Zune edition's, each profile with its default choices as a run without
// stored settings reads them from the shipped format-parameter files.
#pragma once

#include "jobs/job_profile.h"

#include <vector>

namespace varno::fuzz {

// Read once. The format-parameter files are taken from VARNO_DATA_DIR when set, else from the source
// tree's data folder; a missing file stops the process, since every profile would then be the same.
const std::vector<JobProfile>& CatalogProfiles();

} // namespace varno::fuzz
