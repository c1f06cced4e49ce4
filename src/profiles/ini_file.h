// The settings store: an INI file read and written key by key.
//
// Nothing is cached: every read parses the file afresh and every write reaches the file at once (written
// atomically), so a value written by one window is seen by the next read anywhere. A missing file,
// section or key, and a value that cannot be understood, read as the caller's default. Reading never
// creates or changes anything; a failed write changes nothing and is not reported to the user.
#pragma once

#include "profiles/ini_document.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

class IniFile
{
public:
    // Missing folders of `path` are created on the first write unless `createFolders` is off.
    explicit IniFile(std::string path, bool createFolders = true);

    const std::string& Path() const { return path_; }

    // Sections read where the file has none of that name (never written): the format-parameter file
    // takes the profile files' sections so.
    void SetFallbackSections(std::shared_ptr<const IniDocument> sections) { fallback_ = std::move(sections); }

    // The file as it is now; an unreadable or missing file gives an empty document.
    IniDocument Load() const;
    // Only the first section named `section`, for reading several of its values at once.
    IniDocument LoadSection(std::string_view section) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal integers; anything else reads as the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // True for any non-zero integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool SectionExists(std::string_view section) const;

    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool WriteInteger(std::string_view section, std::string_view key, int value) const;
    // Written as "1" or "0".
    bool WriteBool(std::string_view section, std::string_view key, bool value) const;

    // Several writes in one file replacement; `change` returns false to abandon all of them.
    bool Update(const std::function<bool(IniDocument&)>& change) const;

private:
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    std::string path_;
    bool createFolders_;
    std::shared_ptr<const IniDocument> fallback_;
};

} // namespace varno
