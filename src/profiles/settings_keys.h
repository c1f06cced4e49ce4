// Sections, keys and defaults of the settings file.
#pragma once

#include <string>
#include <string_view>

namespace varno::settings {

inline constexpr std::string_view kSection = "settings";
inline constexpr std::string_view kCatalogSection = "lstformat";

inline constexpr std::string_view kOutputDir = "OutPutDir";
inline constexpr std::string_view kOutputFormat = "OutPutFormat";
inline constexpr std::string_view kFormatCode = "FormatCode";
inline constexpr std::string_view kFormatName = "FormatName";
inline constexpr std::string_view kSkinIndex = "skinIndex";
inline constexpr std::string_view kVolume = "volume";
inline constexpr std::string_view kMute = "mute";
inline constexpr std::string_view kPriority = "priority";
// How many jobs of a run convert at once; 0 means one per processor core.
inline constexpr std::string_view kParallelJobs = "parallelJobs";
inline constexpr std::string_view kSnapOutputDir = "SnapOutPutDir";
inline constexpr std::string_view kSnapFullSize = "snapFullSize";
inline constexpr std::string_view kSnapSmallSize = "snapSmallSize";
inline constexpr std::string_view kSnapBmp = "snapBmp";
inline constexpr std::string_view kSnapJpg = "snapJpg";
inline constexpr std::string_view kJpgCompression = "jpgCmp";
// The update notice file and the installer of a newer version; empty means no update check.
inline constexpr std::string_view kNoticeUrl = "NoticeUrl";
inline constexpr std::string_view kDownloadUrl = "DownloadUrl";

inline constexpr int kOutputFormatDefault = 0;
inline constexpr std::string_view kFormatCodeDefault = "1";
inline constexpr int kFormatCodeDefaultNumber = 1;
// The name the main window and the settings dialog keep when none is stored; the catalog list shows
// the name of the stored code instead (see CatalogList::StoredProfileName).
inline constexpr std::string_view kFormatNameShortDefault = "iPod Video MPEG-4";
inline constexpr int kSkinIndexDefault = 0;
inline constexpr int kVolumeDefault = 0;
inline constexpr int kMuteDefault = 0;
inline constexpr int kPriorityDefault = 1;
inline constexpr int kParallelJobsDefault = 1;
inline constexpr bool kSnapFullSizeDefault = true;
inline constexpr bool kSnapSmallSizeDefault = true;
inline constexpr bool kSnapBmpDefault = true;
inline constexpr bool kSnapJpgDefault = true;
inline constexpr int kJpgCompressionDefault = 30;
inline constexpr bool kCategoryCollapsedDefault = true;

// The notice file's address the build was configured with (empty unless set).
std::string_view NoticeUrlDefault();

// The default output and snapshot folder: "videoconverter" in the user's home, as an absolute path.
std::string DefaultOutputFolder();

// "formatInfo" + code: the section of one profile in both files.
std::string FormatSection(std::string_view code);
std::string FormatSection(int code);

} // namespace varno::settings
