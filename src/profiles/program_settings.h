// The "settings" section of the settings file as one record, read in one pass with every default.
#pragma once

#include "profiles/ini_file.h"

#include <string>

namespace varno {

struct ProgramSettings
{
    std::string OutPutDir;
    int OutPutFormat = 0;
    std::string FormatCode;
    std::string FormatName;
    int SkinIndex = 0;
    int Volume = 0;
    int Mute = 0;
    int Priority = 1;
    // 0 = one per processor core; a negative or unreadable stored value reads as the default.
    int ParallelJobs = 1;
    std::string SnapOutPutDir;
    // A kind of snapshot file is saved only when its key holds 1 (or is missing: the default); any
    // other number, 2 too, switches it off.
    bool SnapFullSize = true;
    bool SnapSmallSize = true;
    bool SnapBmp = true;
    bool SnapJpg = true;
    int JpgCmp = 30;
};

ProgramSettings ReadProgramSettings(const IniFile& settings);

} // namespace varno
