#include "app/convert_cli.h"

#include "app/convert_run.h"
#include "base/text_rules.h"
#include "jobs/choice_values.h"
#include "jobs/run_setup.h"
#include "media/library_loader.h"
#include "probe/info_text.h"
#include "probe/media_probe.h"
#include "profiles/catalog_data.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/settings_keys.h"

#include <optional>
#include <ostream>
#include <string_view>

namespace varno {

namespace {

constexpr const char* kProgram = "varno-convert";

void PrintUsage(std::ostream& stream)
{
    stream << "Usage: " << kProgram << " [--edition general|zune] [CONVERSION OPTIONS] FILE...\n"
           << "       " << kProgram << " [--edition general|zune] VERB\n"
           << "Converts each FILE with one profile and the choices stored for it in the settings file, into\n"
           << "the stored output folder, as the desktop program's Start does. Exit status 0 when every file\n"
           << "converted, 1 when any did not, 2 for a command line it does not understand, 130 when Ctrl-C\n"
           << "stopped the run (the file being written is closed properly).\n"
           << "Conversion options (each only for this run; nothing is stored):\n"
           << "  --profile CODE         the profile to convert with (default: the stored one)\n"
           << "  --output-dir DIR       the folder for the converted files\n"
           << "  --size WxH             frame size, even numbers, or 'as source'\n"
           << "  --video-bitrate KBPS   video bit rate in kbit/s, or 'as source'\n"
           << "  --audio-bitrate KBPS   audio bit rate in kbit/s, or 'as source'\n"
           << "  --zoom MODE            full (stretch), lbox (black bars) or pan (cut to 4:3)\n"
           << "  --jobs N               convert N files at once, 0 for one per processor core (default 1)\n"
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

    ProductInfo global = ProductInfo::ForEdition(edition, executableFolder);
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
        MediaProbe probe;
        if (!probe.LoadFile(file)) {
            err << kProgram << ": " << probe.LastError() << "\n";
            status = kExitFailure;
            continue;
        }
        out << (first ? "" : "\n") << PlainInfoText(probe.GetInfoText());
        first = false;
    }
    return status;
}

// The verb of a command line that names files to convert.
constexpr const char* kConvertVerb = "FILE";

bool EvenSize(const std::string& value)
{
    if (value == kAsSource)
        return true;
    const std::size_t x = value.find('x');
    if (x == std::string::npos)
        return false;
    std::optional<int> width = ParseInteger(value.substr(0, x));
    std::optional<int> height = ParseInteger(value.substr(x + 1));
    return width && height && *width > 0 && *height > 0 && *width % 2 == 0 && *height % 2 == 0;
}

// A rate the option builder takes: "as source", or kbit/s above 0 (whole numbers for video).
bool VideoRate(const std::string& value)
{
    return value == kAsSource || PositiveInteger(value).has_value();
}

bool AudioRate(const std::string& value)
{
    return value == kAsSource || KilobitsToBits(value).has_value();
}

bool ProfileCodeText(const std::string& value)
{
    return IsInteger(value);
}

bool AnyText(const std::string& value)
{
    return !value.empty();
}

bool ZoomMode(const std::string& value)
{
    return value == "full" || value == "lbox" || value == "pan";
}

bool JobCount(const std::string& value)
{
    const std::optional<int> count = ParseInteger(value);
    return count && *count >= 0;
}

struct ConversionFlag
{
    const char* Name;
    const char* Wanted;
    bool (*Valid)(const std::string&);
    std::optional<std::string> ConvertRequest::*Field; // none for "--profile" and "--jobs"
};

constexpr std::string_view kJobsFlag = "--jobs";

const ConversionFlag kConversionFlags[] = {
    {"--profile", "a profile code", ProfileCodeText, nullptr},
    {"--output-dir", "a folder", AnyText, &ConvertRequest::OutputDir},
    {"--size", "WIDTHxHEIGHT in even numbers, or 'as source'", EvenSize, &ConvertRequest::VideoSize},
    {"--video-bitrate", "a whole number of kbit/s, or 'as source'", VideoRate, &ConvertRequest::VideoBitRate},
    {"--audio-bitrate", "a number of kbit/s, or 'as source'", AudioRate, &ConvertRequest::AudioBitRate},
    {"--zoom", "full, lbox or pan", ZoomMode, &ConvertRequest::Zoom},
    {"--jobs", "a whole number of files at once, 0 for one per processor core", JobCount, nullptr},
};

const ConversionFlag* FindConversionFlag(const std::string& arg)
{
    for (const ConversionFlag& flag : kConversionFlags) {
        const std::string name = flag.Name;
        if (arg == name || arg.rfind(name + "=", 0) == 0)
            return &flag;
    }
    return nullptr;
}

} // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& executableFolder,
                      std::ostream& out, std::ostream& err, const ConsoleOptions& console)
{
    Edition edition = BuiltEdition();
    std::optional<std::string> verb;
    std::string code;
    std::vector<std::string> files;
    ConvertRequest convert;
    std::optional<std::string> profileCode;
    std::optional<std::string> conversionOption; // the first one given, for the message without files

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto valueOf = [&](const std::string& flag) -> std::optional<std::string> {
            if (arg.rfind(flag + "=", 0) == 0)
                return arg.substr(flag.size() + 1);
            if (arg == flag && i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        auto isFlag = [&](const std::string& flag) {
            return arg == flag || arg.rfind(flag + "=", 0) == 0;
        };
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        if (isFlag("--edition")) {
            std::optional<std::string> name = valueOf("--edition");
            std::optional<Edition> chosen = name ? EditionFromName(*name) : std::nullopt;
            if (!chosen)
                return UsageError(err, "--edition needs general or zune");
            edition = *chosen;
            continue;
        }
        if (const ConversionFlag* flag = FindConversionFlag(arg)) {
            std::optional<std::string> value = valueOf(flag->Name);
            if (!value || !flag->Valid(*value))
                return UsageError(err, std::string(flag->Name) + " needs " + flag->Wanted);
            if (!conversionOption)
                conversionOption = flag->Name;
            if (flag->Field)
                convert.*(flag->Field) = *value;
            else if (flag->Name == kJobsFlag)
                convert.Jobs = ParallelTasks(*ParseInteger(*value));
            else
                profileCode = *value; // checked once the edition is known
            continue;
        }
        std::string thisVerb;
        if (arg == "--list-profiles") {
            thisVerb = arg;
        } else if (isFlag("--show-profile")) {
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
        } else if (arg == "--" || !arg.starts_with("-")) {
            // Files to convert; after "--" every argument is one.
            const std::size_t first = arg == "--" ? i + 1 : i;
            const std::size_t last = arg == "--" ? args.size() : first + 1;
            convert.Files.insert(convert.Files.end(), args.begin() + static_cast<std::ptrdiff_t>(first),
                                 args.begin() + static_cast<std::ptrdiff_t>(last));
            i = last - 1;
            if (verb && *verb == kConvertVerb)
                continue;
            thisVerb = kConvertVerb;
        } else {
            return UsageError(err, "unknown option '" + arg + "'");
        }
        if (verb)
            return UsageError(err, "give one verb only, not " + *verb + " and " + thisVerb);
        verb = thisVerb;
    }

    if (conversionOption && verb != kConvertVerb)
        return UsageError(err, *conversionOption + " needs files to convert");
    if (!verb) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (*verb == "--list-profiles")
        return ListProfiles(edition, out);
    if (*verb == "--probe")
        return ProbeFiles(files, out, err);
    if (*verb == kConvertVerb) {
        if (convert.Files.empty())
            return UsageError(err, "-- needs files to convert");
        if (profileCode) {
            std::optional<int> number = ParseInteger(*profileCode);
            if (!number || !FindProfile(edition, *number))
                return UsageError(err, "unknown profile code '" + *profileCode + "' in the " +
                                           std::string(EditionName(edition)) + " edition");
            convert.ProfileCode = number;
        }
        return ConvertFiles(convert, edition, executableFolder, out, err, console);
    }
    return ShowProfile(edition, code, executableFolder, out, err);
}

} // namespace varno
