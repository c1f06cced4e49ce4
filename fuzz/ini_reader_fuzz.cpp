// The settings and format-parameter files are plain text anyone can edit: whatever they hold, reading
// them must not crash, and writing one value back must keep everything else.
#include "base/text_rules.h"
#include "fuzz_files.h"
#include "profiles/format_parameters.h"
#include "profiles/ini_document.h"
#include "profiles/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace varno;
using varno::fuzz::Require;

namespace {

// A section named formatInfo followed by at least one more character holds format parameters; the
// rest of its name is the profile code.
constexpr std::string_view kFormatSectionPrefix = "formatInfo";
constexpr std::string_view kWrittenKey = "FuzzKey";

// For each listed section and key, three readers must agree on the value: the parsed document, a
// direct Find in the raw text, and a parse of that section alone.
void CheckLookups(std::string_view text, const IniDocument& document)
{
    for (const std::string& section : document.SectionNames()) {
        Require(document.HasSection(section), "a listed section is found");
        const IniDocument alone = IniDocument::ParseSection(text, section);
        for (const auto& [key, value] : document.Entries(section)) {
            const std::optional<std::string> found = document.Value(section, key);
            Require(found.has_value(), "a listed key has a value");
            Require(IniDocument::Find(text, section, key) == found, "Find agrees with Parse");
            Require(alone.Value(section, key) == found, "ParseSection agrees with Parse");
        }
    }
}

// Writing one value changes that value only.
void CheckWriteBack(const IniDocument& original)
{
    const std::vector<std::string> sections = original.SectionNames();
    // With no sections the value goes into a new section named Fuzz; otherwise it goes into the
    // last section, so an existing one is extended.
    const std::string target = sections.empty() ? "Fuzz" : sections.back();
    IniDocument changed = original;
    // A refused write breaks no property, and then there is nothing to check.
    if (!changed.SetValue(target, kWrittenKey, "written"))
        return;
    const IniDocument reread = IniDocument::Parse(changed.Serialize());
    Require(reread.Value(target, kWrittenKey) == "written", "a written value reads back");
    for (const std::string& section : sections) {
        for (const auto& [key, value] : original.Entries(section)) {
            // The written key itself is skipped when its section and key match ignoring case,
            // since its value is expected to change.
            if (LowerCase(section) == LowerCase(target) && LowerCase(key) == LowerCase(kWrittenKey))
                continue;
            Require(reread.Value(section, key) == original.Value(section, key), "writing keeps other values");
        }
    }
}

// Writes the bytes to a scratch file because the profile readers take an ini file by path, then
// reads each formatInfo section as a profile code.
void ReadAsProfileFiles(const std::uint8_t* data, std::size_t size, const IniDocument& document)
{
    const fuzz::ScratchFile file("profiles.ini", data, size);
    const IniFile ini(file.Path(), false);
    for (const std::string& section : document.SectionNames()) {
        if (section.size() <= kFormatSectionPrefix.size() ||
            std::string_view(section).substr(0, kFormatSectionPrefix.size()) != kFormatSectionPrefix)
            continue;
        const std::string code = section.substr(kFormatSectionPrefix.size());
        ParameterCombos combos;
        LoadProfileParameters(ini, ini, code, combos);
        for (const ComboState& combo : combos.combos)
            Require(combo.ItemIndex >= -1 && combo.ItemIndex < static_cast<int>(combo.Items.size()),
                    "a combo's position lies within its list");
        // These reads only have to return without crashing; their results are not used.
        ReadProfileOutput(ini, code);
        ini.ReadInteger(section, "iVideoSize", -1);
        ini.ReadBool(section, "paraBitExact", false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniDocument document = IniDocument::Parse(text);
    // For every input, whatever it holds, parsing and serializing must reproduce the exact bytes.
    Require(document.Serialize() == text, "reading and writing back keeps every byte");
    CheckLookups(text, document);
    CheckWriteBack(document);
    ReadAsProfileFiles(data, size, document);
    return 0;
}
