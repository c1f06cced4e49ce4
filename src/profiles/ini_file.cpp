/*
 * Wraps an INI file on disk so that each read parses it afresh and each write reads it, edits it
 * and replaces it atomically. Reads walk the raw bytes through IniDocument::Find, or, when
 * fallback sections are set, load one section and fill it from the fallback. Load likewise copies
 * in every fallback section the file lacks. All writes go through Update, which skips the
 * replacement when the text comes out unchanged.
 */
#include "profiles/ini_file.h"

#include "base/text_rules.h"
#include "profiles/atomic_file.h"

#include <filesystem>

namespace varno {

IniFile::IniFile(std::string path, bool createFolders) : path_(std::move(path)), createFolders_(createFolders)
{
}

namespace {

// Copies `section` of `from` into `to`.
void CopySection(const IniDocument& from, std::string_view section, IniDocument& to)
{
    for (const auto& [key, value] : from.Entries(section))
        to.SetValue(section, key, value);
}

} // namespace

IniDocument IniFile::Load() const
{
    std::optional<std::string> bytes = ReadFileBytes(path_);
    IniDocument document = bytes ? IniDocument::Parse(*bytes) : IniDocument();
    if (fallback_) {
        for (const std::string& section : fallback_->SectionNames()) {
            if (!document.HasSection(section))
                CopySection(*fallback_, section, document);
        }
    }
    return document;
}

IniDocument IniFile::LoadSection(std::string_view section) const
{
    std::optional<std::string> bytes = ReadFileBytes(path_);
    IniDocument document = bytes ? IniDocument::ParseSection(*bytes, section) : IniDocument();
    // The fallback section is taken whole and only when the file lacks that section; a section the
    // file has but without some key gets nothing from the fallback for that key.
    if (fallback_ && !document.HasSection(section) && fallback_->HasSection(section))
        CopySection(*fallback_, section, document);
    return document;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const
{
    // With a fallback the raw-bytes lookup cannot serve, since the key may exist only in the
    // copied section.
    if (fallback_)
        return LoadSection(section).Value(section, key);
    std::optional<std::string> bytes = ReadFileBytes(path_);
    return bytes ? IniDocument::Find(*bytes, section, key) : std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    std::optional<std::string> value = Find(section, key);
    return value ? *value : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    std::optional<std::string> value = Find(section, key);
    if (!value)
        return defaultValue;
    // A stored value that ParseInteger rejects also gives the default.
    return ParseInteger(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // A stored "2" reads as true; the default passes through as 1 or 0, so a missing key returns
    // it unchanged.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return Load().HasSection(section);
}

bool IniFile::Update(const std::function<bool(IniDocument&)>& change) const
{
    std::optional<std::string> bytes = ReadFileBytes(path_);
    // A file that is there but cannot be read must not be replaced by a document holding one key.
    std::error_code error;
    if (!bytes &&
        std::filesystem::symlink_status(path_, error).type() != std::filesystem::file_type::not_found)
        return false;
    // A missing file starts from an empty document, so the first write creates it.
    IniDocument document = bytes ? IniDocument::Parse(*bytes) : IniDocument();
    if (!change(document))
        return false;
    std::string updated = document.Serialize();
    // Setting a value to what it already is writes nothing, leaving the file and its modification
    // time untouched.
    if (bytes && *bytes == updated)
        return true;
    return ReplaceFileAtomically(path_, updated, createFolders_);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    return Update([&](IniDocument& document) { return document.SetValue(section, key, value); });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) const
{
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const
{
    return WriteString(section, key, value ? "1" : "0");
}

} // namespace varno
