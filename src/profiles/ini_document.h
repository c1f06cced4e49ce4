// An INI text held in memory: sections of key=value lines, names matched without regard to letter case.
//
// Every line the document does not understand (binary bytes, comments, lines without "=") is kept
// verbatim, so writing one value back never loses anything else the file held.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

class IniDocument
{
public:
    IniDocument() = default;
    static IniDocument Parse(std::string_view text);

    std::string Serialize() const;

    // The value of the first matching key in the first matching section (a repeated section or key
    // is shadowed by its first occurrence). Values are trimmed.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // Section names in file order (first occurrence of each), and the keys of one section in order.
    std::vector<std::string> SectionNames() const;
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Sets a value, adding the key or the section when missing. Returns false, changing nothing,
    // when a name or the value would break the line structure (line breaks, "=" or "]" in names).
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

private:
    enum class LineKind
    {
        Other,
        SectionHeader,
        Entry
    };
    struct Line
    {
        std::string text;   // without the line break
        std::string ending; // "\n", "\r\n" or "" for a last line without a break
        LineKind kind = LineKind::Other;
        std::string name;  // section name of a header, key of an entry
        std::string value; // value of an entry
    };
    static Line MakeLine(std::string text, std::string ending);
    struct Location
    {
        std::size_t header = 0; // line index of the section header
        std::size_t end = 0;    // one past the last line of the section
    };

    std::optional<Location> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(const Location& location, std::string_view key) const;
    std::string NewLineEnding() const;

    std::vector<Line> lines_;
};

} // namespace varno
