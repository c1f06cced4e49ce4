#include "update/update_check.h"

#include "base/text_rules.h"
#include "update/newer_version.h"
#include "update/xml_values.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace varno {

namespace {

// Like ReadXmlValue, on a file loaded once: the rows are many lookups in the same file.
std::string ValueOf(const std::optional<XmlValues>& file, const std::string& path, const char* attribute)
{
    if (!file)
        return "error";
    return file->Find(path, attribute).value_or(std::string());
}

int NoticeCount(const std::optional<XmlValues>& file)
{
    return StrToInt(Trim(ValueOf(file, "XMLPackage.count", "number")));
}

// Entry i takes its text from `texts` and its address from `addresses`. A count larger than the rows
// the file holds gives only the rows present.
std::vector<Notice> ReadNotices(int count, const std::optional<XmlValues>& texts,
                                const std::optional<XmlValues>& addresses)
{
    std::vector<Notice> notices;
    const std::size_t present = texts ? texts->RootChildCount() : 0;
    const std::size_t rows = std::min(static_cast<std::size_t>(std::max(count, 0)), present);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string row = "XMLPackage.row" + std::to_string(i);
        const std::optional<std::string> text = texts->Find(row, "info");
        if (!text)
            continue;
        notices.push_back({*text, addresses ? addresses->Find(row, "url").value_or(std::string()) : ""});
    }
    return notices;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool OfferUpgrade(const UpdateCheckSetup& setup, UpdateCheckServices& services, const std::string& latest)
{
    if (!IsNewerVersion(latest, setup.RunningVersion) || setup.DownloadUrl.empty())
        return false;
    const PromptAnswer answer = services.Questions.Ask(
        Prompt{"Do you want to upgrade to " + setup.ProductTitle + " " + latest + " now?",
               "Warning - New Version Available for Download.",
               PromptIcon::Question,
               PromptButtons::YesNo,
               {}});
    if (answer != PromptAnswer::Yes)
        return false;
    services.Desktop.OpenUrl(setup.DownloadUrl);
    if (services.CloseForUpgrade)
        services.CloseForUpgrade();
    return true;
}

} // namespace

void RunUpdateCheck(const UpdateCheckSetup& setup, UpdateCheckServices& services, NoticeState& state)
{
    state.Notices.clear();
    const std::string freshFile = setup.NoticeFolder + kFreshNoticeFile;
    const std::string savedFile = setup.NoticeFolder + kSavedNoticeFile;

    const bool downloaded =
        !setup.NoticeUrl.empty() && DownloadToFile(setup.NoticeUrl, freshFile, setup.Limits);
    if (downloaded && FileExists(freshFile)) {
        const std::optional<XmlValues> fresh = XmlValues::Load(freshFile);
        const int count = NoticeCount(fresh);
        state.LatestVersion = ValueOf(fresh, "XMLPackage.videoversion", "number");
        // The program is closing: the notices would never be shown.
        if (OfferUpgrade(setup, services, state.LatestVersion))
            return;
        DownloadToFile(setup.NoticeUrl, savedFile, setup.Limits);
        if (count > 0)
            state.Notices = ReadNotices(count, XmlValues::Load(savedFile), fresh);
        return;
    }
    if (!FileExists(savedFile)) {
        state.Notices = BuiltInNotices(setup.HelpUrl);
        return;
    }
    const std::optional<XmlValues> saved = XmlValues::Load(savedFile);
    const int count = NoticeCount(saved);
    state.LatestVersion = ValueOf(saved, "XMLPackage.videoversion", "number");
    if (count > 0)
        state.Notices = ReadNotices(count, saved, saved);
}

} // namespace varno
