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

    // Only the first section named `section` of the text: for reading one profile's values.
    static IniDocument ParseSection(std::string_view text, std::string_view section);

    // The same lookup as Parse(text).Value(section, key), straight from the bytes.
    static std::optional<std::string> Find(std::string_view text, std::string_view section,
                                           std::string_view key);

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
    // What a line holds: a header's section name or an entry's key and value, as parts of the line.
    struct LineParts
    {
        LineKind kind = LineKind::Other;
        std::string_view name;
        std::string_view value;
    };
    static LineParts Classify(std::string_view text);
    // Calls visit(line, parts) for the header and the non-blank lines of the first section named
    // `section`, until visit returns false.
    template <typename Visit>
    static void ForEachLineOfSection(std::string_view text, std::string_view section, Visit visit);

    struct Line
    {
        std::string text;   // without the line break
        std::string ending; // "\n", "\r\n" or "" for a last line without a break
        LineKind kind = LineKind::Other;
        std::size_t nameBegin = 0, nameSize = 0;
        std::size_t valueBegin = 0, valueSize = 0;

        std::string_view Name() const { return std::string_view(text).substr(nameBegin, nameSize); }
        std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueSize); }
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
