#include "app/convert_cli.h"

#include "media/library_loader.h"
#include "probe/av_probe.h"
#include "profiles/catalog_data.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/settings_keys.h"
#include "profiles/text_rules.h"

#include <optional>
#include <ostream>

namespace varno {

namespace {

constexpr const char* kProgram = "varno-convert";

void PrintUsage(std::ostream& stream)
{
    stream << "Usage: " << kProgram << " [--edition general|zune] VERB\n"
           << "Verbs:\n"
           << "  --list-profiles        every profile of the edition: code, category, name\n"
           << "  --show-profile CODE    the profile's format parameters and the stored choices\n"
           << "  --probe FILE...        container and stream properties of each media file\n"
           << "  --help                 this text\n";
}

int UsageError(std::ostream& err, const std::string& message)
{
    err << kProgram << ": " << message << " (see " << kProgram << " --help)\n";
    return kExitUsage;
}

void PrintEntries(std::ostream& out, const IniDocument& document, const std::string& section)
{
    auto entries = document.Entries(section);
    if (entries.empty())
        out << "  (none)\n";
    for (const auto& [key, value] : entries)
        out << "  " << key << "=" << value << "\n";
}

int ListProfiles(Edition edition, std::ostream& out)
{
    for (const ProfileEntry& entry : CatalogProfiles(edition))
        out << entry.Code << "\t" << entry.Category << "\t" << entry.Name << "\n";
    return kExitOk;
}

int ShowProfile(Edition edition, const std::string& codeText, const std::string& executableFolder,
                std::ostream& out, std::ostream& err)
{
    std::optional<int> code = ParseInteger(codeText);
    std::optional<ProfileEntry> profile = code ? FindProfile(edition, *code) : std::nullopt;
    if (!profile)
        return UsageError(err, "unknown profile code '" + codeText + "' in the " +
                                   std::string(EditionName(edition)) + " edition");

    TGlobalObject global = TGlobalObject::ForEdition(edition, executableFolder);
    const std::string section = settings::FormatSection(profile->Code);
    out << "Profile " << profile->Code << ": " << profile->Name << " (" << profile->Category << ")\n";
    out << "Format parameters [" << section << "] from " << global.FormatFile() << ":\n";
    PrintEntries(out, IniFile(global.FormatFile()).Load(), section);
    out << "Stored choices [" << section << "] from " << global.SettingsFile() << ":\n";
    PrintEntries(out, IniFile(global.SettingsFile()).Load(), section);
    return kExitOk;
}

// The probe's report of each file, a blank line between two; a file that does not open gives the probe's
// error on `err` and status 1, and the files after it are still probed.
int ProbeFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err)
{
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries)) {
        err << kProgram << ": " << LoaderInstance().LastError() << "\n";
        return kExitFailure;
    }
    int status = kExitOk;
    bool first = true;
    for (const std::string& file : files) {
        TAVProbe probe;
        if (!probe.LoadFile(file)) {
            err << kProgram << ": " << probe.LastErrMsg() << "\n";
            status = kExitFailure;
            continue;
        }
        std::string report = probe.GetInfoText();
        std::erase(report, '\r');
        out << (first ? "" : "\n") << report;
        first = false;
    }
    return status;
}

} // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& executableFolder,
                      std::ostream& out, std::ostream& err)
{
    Edition edition = BuiltEdition();
    std::optional<std::string> verb;
    std::string code;
    std::vector<std::string> files;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto valueOf = [&](const std::string& flag) -> std::optional<std::string> {
            if (arg.rfind(flag + "=", 0) == 0)
                return arg.substr(flag.size() + 1);
            if (arg == flag && i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        if (arg == "--edition" || arg.rfind("--edition=", 0) == 0) {
            std::optional<std::string> name = valueOf("--edition");
            std::optional<Edition> chosen = name ? EditionFromName(*name) : std::nullopt;
            if (!chosen)
                return UsageError(err, "--edition needs general or zune");
            edition = *chosen;
            continue;
        }
        std::string thisVerb;
        if (arg == "--list-profiles") {
            thisVerb = arg;
        } else if (arg == "--show-profile" || arg.rfind("--show-profile=", 0) == 0) {
            std::optional<std::string> value = valueOf("--show-profile");
            if (!value)
                return UsageError(err, "--show-profile needs a profile code");
            thisVerb = "--show-profile";
            code = *value;
        } else if (arg == "--probe") {
            // Every argument after it is a file, whatever it looks like.
            files.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (files.empty())
                return UsageError(err, "--probe needs at least one file");
            thisVerb = arg;
            i = args.size();
        } else {
            return UsageError(err, "unknown option '" + arg + "'");
        }
        if (verb)
            return UsageError(err, "give one verb only, not " + *verb + " and " + thisVerb);
        verb = thisVerb;
    }

    if (!verb) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (*verb == "--list-profiles")
        return ListProfiles(edition, out);
    if (*verb == "--probe")
        return ProbeFiles(files, out, err);
    return ShowProfile(edition, code, executableFolder, out, err);
}

} // namespace varno
