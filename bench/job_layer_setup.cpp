/*
 * Sets up a folder that the command-line converter reads its format-parameter and settings files
 * from, and rebuilds in-process the task options that the converter's run would make for the same
 * job. PrepareProgramFolder has to run first: JobLayerOptions reads the profile back from the
 * files it wrote, and throws when the profile's section or stored choices are missing.
 * JobLayerOptions then probes the source and hands the record, profile and probe to
 * JobOptionsForRun. It passes a prompter whose output is captured, so any question asked turns
 * into an exception once the options are built. OptionsSummary only formats the result.
 */
#include "job_layer_setup.h"

#include "devices/console_prompter.h"
#include "jobs/job_profile.h"
#include "jobs/run_setup.h"
#include "media/text_printf.h"
#include "probe/media_probe.h"
#include "profiles/edition.h"
#include "profiles/format_parameters.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/output_file_name.h"
#include "profiles/settings_keys.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

// This is always the general edition's file set, so JobLayerOptions matches only a folder prepared
// with Edition::General and kJobProfileCode.
ProductInfo ProgramFiles(const std::string& folder)
{
    return ProductInfo::ForEdition(Edition::General, folder);
}

// The converter answers questions on its error stream; a question asked here means the job would not
// convert as the benchmark intends, so it ends the run.
class SilentPrompter
{
public:
    // The prompter writes into said_, never to the console, so anything it says can be inspected
    // afterwards.
    Prompter& Get() { return prompter_; }
    void CheckNothingAsked() const
    {
        // Any text at all counts as a question, whichever call produced it.
        if (!said_.str().empty())
            throw std::runtime_error("the job layer asked: " + said_.str());
    }

private:
    std::ostringstream said_;
    // Declared after said_, so the stream it is bound to is constructed before it and destroyed
    // after it.
    ConsolePrompter prompter_{said_};
};

} // namespace

void PrepareProgramFolder(const std::string& folder)
{
    // Uses the defaults the job-layer benchmark converts with: the general edition,
    // kJobProfileCode and kJobFrameSize.
    PrepareProgramFolder(folder, Edition::General, kJobProfileCode, kJobFrameSize);
}

void PrepareProgramFolder(const std::string& folder, Edition edition, int profileCode,
                          const std::string& frameSize)
{
    fs::create_directories(folder);
    // Any edition other than General takes the Zune edition's format file name.
    const std::string formatFile =
        (edition == Edition::General ? GeneralEditionConstants() : ZuneEditionConstants()).FormatFileName;
    // The copy overwrites an existing file, so a rerun into the same folder replaces the earlier
    // copy instead of failing.
    fs::copy_file(fs::path(VARNO_SOURCE_DATA_DIR) / formatFile, fs::path(folder) / formatFile,
                  fs::copy_options::overwrite_existing);
    const ProductInfo files = ProductInfo::ForEdition(edition, folder);
    // The location rule must find both files here, or the run would read the user's own settings.
    const fs::path here = fs::path(folder).lexically_normal();
    if (fs::path(files.FormatFile()).parent_path().lexically_normal() != here ||
        fs::path(files.SettingsFile()).parent_path().lexically_normal() != here)
        throw std::runtime_error("the converter would not read its files from " + folder);
    // The old settings file is removed first, so the new one holds only the keys written below and
    // nothing left over from an earlier run.
    fs::remove(files.SettingsFile());
    const IniFile settings(files.SettingsFile());
    // The && short-circuits: an empty frame size skips the second write, and a failed integer
    // write skips it too. Either failure leads to the throw.
    const bool written = settings.WriteInteger(settings::kSection, settings::kFormatCode, profileCode) &&
                         (frameSize.empty() || settings.WriteString(settings::FormatSection(profileCode),
                                                                    format_keys::kParaVideoSize, frameSize));
    if (!written)
        throw std::runtime_error("cannot write " + files.SettingsFile());
}

ConvertRequest JobRequest(const std::string& source, const std::string& outputFolder)
{
    ConvertRequest request;
    request.Files = {source};
    request.ProfileCode = kJobProfileCode;
    request.OutputDir = outputFolder;
    return request;
}

JobTaskOptions JobLayerOptions(const std::string& programFolder, const std::string& source,
                               const std::string& outputFolder)
{
    const ProductInfo files = ProgramFiles(programFolder);
    const JobProfile profile =
        ReadJobProfile(IniFile(files.SettingsFile()), IniFile(files.FormatFile()), kJobProfileCode);
    // Both checks must pass; a profile section without stored choices would leave the run to ask
    // for them.
    if (!profile.HasSection || !profile.HasStoredChoices)
        throw std::runtime_error("profile " + std::to_string(kJobProfileCode) + " is not set up in " +
                                 programFolder);
    SilentPrompter silent;
    JobRecord record;
    record.SourceFile = source;
    // The output folder is prepared through the silent prompter, so any question it raises
    // surfaces at CheckNothingAsked.
    record.DestFile =
        OutputFileNameIn(PrepareGivenOutputFolder(outputFolder, silent.Get()), source, profile.Extension());

    MediaProbe probe;
    // A source the probe cannot load ends the setup with the probe's own error text.
    if (!probe.LoadFile(source))
        throw std::runtime_error(source + ": " + probe.LastError());
    JobTaskOptions options = JobOptionsForRun(record, profile, probe, silent.Get());
    // The probe is needed only while JobOptionsForRun builds the options.
    probe.CloseFile();
    silent.CheckNothingAsked();
    return options;
}

std::string OptionsSummary(const JobTaskOptions& options)
{
    const OutputOptions& out = options.Output;
    // An empty FileFormat is shown as "by extension", because the muxer is then chosen from the
    // output name.
    return FormatText("format %s, video %s (preset %s) %s at %s fps %d bit/s, audio %s %d Hz %d ch %d bit/s, "
                      "filters \"%s\", per-frame hook %s",
                      out.FileFormat.empty() ? "by extension" : out.FileFormat.c_str(),
                      out.VideoCodec.c_str(), out.VideoPreset.c_str(), out.FrameSize.c_str(),
                      out.FrameRate.c_str(), out.VideoBitrate, out.AudioCodec.c_str(), out.AudioSampleRate,
                      out.AudioChannels, out.AudioBitrate, out.VideoFilters.c_str(),
                      out.CustomHook ? "on" : "off");
}

} // namespace varno::bench
