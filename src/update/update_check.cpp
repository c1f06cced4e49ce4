#include "update/update_check.h"

#include "base/text_rules.h"
#include "devices/desktop_address.h"
#include "profiles/atomic_file.h"
#include "update/http_get.h"
#include "update/newer_version.h"
#include "update/xml_values.h"

#include <algorithm>
#include <optional>

namespace varno {

namespace {

// Like ReadXmlValue, on a file loaded once: the rows are many lookups in the same file.
std::string ValueOf(const XmlValues& file, const std::string& path, const char* attribute)
{
    return file.Find(path, attribute).value_or(std::string());
}

int NoticeCount(const XmlValues& file)
{
    return StrToInt(Trim(ValueOf(file, "XMLPackage.count", "number")));
}

// Entry i of the file. A count larger than the rows the file holds gives only the rows present.
std::vector<Notice> ReadNotices(int count, const XmlValues& file)
{
    std::vector<Notice> notices;
    const std::size_t rows = std::min(static_cast<std::size_t>(std::max(count, 0)), file.RootChildCount());
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string row = "XMLPackage.row" + std::to_string(i);
        const std::optional<std::string> text = file.Find(row, "info");
        if (!text)
            continue;
        notices.push_back({*text, file.Find(row, "url").value_or(std::string())});
    }
    return notices;
}

// Well-formed XML under the root every value is read from. Anything else (a captive portal's page, an
// error page, a truncated file) is no notice file at all, and the check goes on as without an answer.
// A notice file with a value that is not a number is the server's fault and is reported.
std::optional<XmlValues> NoticeFile(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return std::nullopt;
    std::optional<XmlValues> values = XmlValues::Parse(*bytes);
    if (!values || !values->Find("XMLPackage", ""))
        return std::nullopt;
    return values;
}

bool OfferUpgrade(const UpdateCheckSetup& setup, UpdateCheckServices& services, const std::string& latest)
{
    // An installer address the desktop would not open is no offer: Yes would close the program for
    // nothing.
    if (!JudgeAddress(setup.DownloadUrl).Allowed())
        return false;
    const PromptAnswer answer = services.Questions.Ask(
        Prompt{"Do you want to upgrade to " + setup.ProductTitle + " " + latest + " now?",
               "Warning - New Version Available for Download.",
               PromptIcon::Question,
               PromptButtons::YesNo,
               {}});
    if (answer != PromptAnswer::Yes)
        return false;
    if (!services.Desktop.OpenUrl(setup.DownloadUrl))
        return false;
    if (services.CloseForUpgrade)
        services.CloseForUpgrade();
    return true;
}

} // namespace

void UpdateCheck::Run(const UpdateCheckSetup& setup, UpdateCheckServices& services, NoticeState& state)
{
    state.Notices.clear();
    const std::string savedFile = setup.NoticeFolder + kSavedNoticeFile;

    if (!asked_ && !setup.NoticeUrl.empty()) {
        asked_ = true;
        const std::optional<std::string> reply = HttpGet(setup.NoticeUrl, setup.Limits);
        if (const std::optional<XmlValues> fresh = NoticeFile(reply)) {
            const int count = NoticeCount(*fresh);
            state.LatestVersion = ValueOf(*fresh, "XMLPackage.videoversion", "number");
            const bool newer = IsNewerVersion(state.LatestVersion, setup.RunningVersion);
            // Only a file whose numbers read is kept. A copy that cannot be written costs only the
            // notices of a start without an answer.
            (void)ReplaceFileAtomically(savedFile, *reply, true);
            // The program is closing: the notices would never be shown.
            if (newer && OfferUpgrade(setup, services, state.LatestVersion))
                return;
            if (count > 0)
                state.Notices = ReadNotices(count, *fresh);
            return;
        }
    }
    const std::optional<XmlValues> saved = NoticeFile(ReadFileBytes(savedFile));
    if (!saved) {
        state.Notices = BuiltInNotices(setup.TipsUrl);
        return;
    }
    const int count = NoticeCount(*saved);
    state.LatestVersion = ValueOf(*saved, "XMLPackage.videoversion", "number");
    if (count > 0)
        state.Notices = ReadNotices(count, *saved);
}

} // namespace varno
