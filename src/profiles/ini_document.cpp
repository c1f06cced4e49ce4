/*
 * Holds INI text as a vector of lines, each keeping its text, its own line ending and the offsets
 * of its name and value. Serialize therefore reproduces parsed input byte for byte, and an edit
 * touches only the lines it changes. Classify decides each line's kind. FindSection and FindKey
 * give the index ranges used by Value, Entries and SetValue. The static ParseSection and Find walk
 * raw text through ForEachLineOfSection without building the whole document.
 */
#include "profiles/ini_document.h"

#include "base/text_rules.h"

namespace varno {

namespace {

bool HasLineBreak(std::string_view text)
{
    // A NUL counts as a break as well, so SetValue refuses names or values holding one.
    return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

std::string_view TrimView(std::string_view text)
{
    // Every byte at or below space is whitespace, control characters included; the unsigned cast
    // keeps UTF-8 bytes above 127 from reading as negative and being trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

IniDocument::LineParts IniDocument::Classify(std::string_view text)
{
    std::string_view trimmed = TrimView(text);
    // Text after the ']' is ignored, so "[a] ; note" names section a; "[a=1", lacking ']', falls
    // through and becomes an entry with key "[a".
    if (trimmed.size() >= 2 && trimmed.front() == '[') {
        std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos)
            return {LineKind::SectionHeader, TrimView(trimmed.substr(1, close - 1)), {}};
    }
    std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view key = TrimView(trimmed.substr(0, equals));
    if (key.empty() || key.front() == ';' || key.front() == '#')
        return {};
    return {LineKind::Entry, key, TrimView(trimmed.substr(equals + 1))};
}

IniDocument::Line IniDocument::MakeLine(std::string text, std::string ending)
{
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    LineParts parts = Classify(line.text);
    line.kind = parts.kind;
    if (parts.kind == LineKind::Other)
        return line;
    // Classify's views point into line.text itself; stored as offsets they stay valid after the
    // Line is moved or copied inside the vector.
    line.nameBegin = static_cast<std::size_t>(parts.name.data() - line.text.data());
    line.nameSize = parts.name.size();
    if (parts.kind == LineKind::Entry) {
        line.valueBegin = static_cast<std::size_t>(parts.value.data() - line.text.data());
        line.valueSize = parts.value.size();
    }
    return line;
}

template <typename Visit>
void IniDocument::ForEachLineOfSection(std::string_view text, std::string_view section, Visit visit)
{
    bool inSection = false;
    while (!text.empty()) {
        // Only '\n' splits here; a trailing '\r' is whitespace to TrimView, so CRLF text
        // classifies the same.
        std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        LineParts parts = Classify(line);
        if (parts.kind == LineKind::SectionHeader) {
            // Only the first section of a name counts.
            if (inSection)
                return;
            inSection = SameText(parts.name, section);
        }
        // The header itself is visited too, so ParseSection's document starts with it and
        // FindSection finds it; Other lines such as blanks and comments are skipped.
        if (inSection && parts.kind != LineKind::Other && !visit(line, parts))
            return;
    }
}

IniDocument IniDocument::ParseSection(std::string_view text, std::string_view section)
{
    IniDocument document;
    ForEachLineOfSection(text, section, [&](std::string_view line, const LineParts&) {
        document.lines_.push_back(MakeLine(std::string(line), "\n"));
        return true;
    });
    return document;
}

std::optional<std::string> IniDocument::Find(std::string_view text, std::string_view section,
                                             std::string_view key)
{
    std::optional<std::string> found;
    ForEachLineOfSection(text, section, [&](std::string_view, const LineParts& parts) {
        if (parts.kind == LineKind::Entry && SameText(parts.name, key))
            found = std::string(parts.value);
        // Returning false once found stops the walk, so the first matching key wins, as in Value.
        return !found;
    });
    return found;
}

IniDocument IniDocument::Parse(std::string_view text)
{
    IniDocument document;
    std::size_t start = 0;
    // Text ending in '\n' yields no empty last line: the loop stops when start reaches the size,
    // and the final line carries the break as its ending.
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        std::string_view body;
        std::string ending;
        if (newline == std::string_view::npos) {
            body = text.substr(start);
            start = text.size();
        } else {
            body = text.substr(start, newline - start);
            ending = "\n";
            start = newline + 1;
            // A '\r' before '\n' moves into the ending, so CRLF files keep their endings when
            // written back; a '\r' in an unterminated last line stays in the text.
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                ending = "\r\n";
            }
        }
        document.lines_.push_back(MakeLine(std::string(body), std::move(ending)));
    }
    return document;
}

std::string IniDocument::Serialize() const
{
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

std::optional<IniDocument::Location> IniDocument::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::SectionHeader || !SameText(lines_[i].Name(), section))
            continue;
        Location location{i, i + 1};
        // The range stops at the next header of any name; a later header with the same name begins
        // a range that FindSection never returns.
        while (location.end < lines_.size() && lines_[location.end].kind != LineKind::SectionHeader)
            ++location.end;
        return location;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const Location& location, std::string_view key) const
{
    for (std::size_t i = location.header + 1; i < location.end; ++i) {
        if (lines_[i].kind == LineKind::Entry && SameText(lines_[i].Name(), key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    std::optional<Location> location = FindSection(section);
    if (!location)
        return std::nullopt;
    std::optional<std::size_t> line = FindKey(*location, key);
    if (!line)
        return std::nullopt;
    return std::string(lines_[*line].Value());
}

bool IniDocument::HasSection(std::string_view section) const
{
    return FindSection(section).has_value();
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != LineKind::SectionHeader)
            continue;
        bool seen = false;
        for (const std::string& known : names)
            seen = seen || SameText(known, line.Name());
        if (!seen)
            names.emplace_back(line.Name());
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<Location> location = FindSection(section);
    if (!location)
        return entries;
    for (std::size_t i = location->header + 1; i < location->end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != LineKind::Entry)
            continue;
        bool shadowed = false;
        for (const auto& known : entries)
            shadowed = shadowed || SameText(known.first, line.Name());
        if (!shadowed)
            entries.emplace_back(line.Name(), line.Value());
    }
    return entries;
}

// The first non-empty ending sets the style of added lines, so a CRLF file stays CRLF; a document
// with no break at all gets "\n".
std::string IniDocument::NewLineEnding() const
{
    for (const Line& line : lines_) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\n";
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    std::string sectionName = Trim(section);
    std::string keyName = Trim(key);
    // Breaks are checked in the raw names, the other rules in the trimmed ones; a key starting
    // with '[' could be read back as a header, and one starting with ';' or '#' as a comment.
    if (sectionName.empty() || keyName.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || sectionName.find(']') != std::string::npos ||
        keyName.find('=') != std::string::npos || keyName.front() == '[' || keyName.front() == ';' ||
        keyName.front() == '#')
        return false;

    std::string ending = NewLineEnding();
    std::string text = keyName + "=" + std::string(value);
    std::optional<Location> location = FindSection(sectionName);
    if (!location) {
        // A last line without a break gets one first; otherwise the new header would be joined
        // onto it.
        if (!lines_.empty() && lines_.back().ending.empty())
            lines_.back().ending = ending;
        lines_.push_back(MakeLine("[" + sectionName + "]", ending));
        lines_.push_back(MakeLine(text, ending));
        return true;
    }
    if (std::optional<std::size_t> existing = FindKey(*location, keyName)) {
        // Keep the stored spelling of the key; only the value changes.
        Line& line = lines_[*existing];
        // Rebuilding the line puts the value straight after "=", dropping any spaces the file had
        // around it, and keeps the old ending.
        line = MakeLine(std::string(line.Name()) + "=" + std::string(value), line.ending);
        return true;
    }
    // Append after the section's last non-blank line, so blank separator lines stay between sections.
    std::size_t insertAt = location->end;
    // Steps back over blank lines but never past the header, so insertAt - 1 below is at least the
    // header's index.
    while (insertAt > location->header + 1 && Trim(lines_[insertAt - 1].text).empty())
        --insertAt;
    // A section whose last line ends the file without a break gets one before the new line follows
    // it.
    if (lines_[insertAt - 1].ending.empty())
        lines_[insertAt - 1].ending = ending;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeLine(text, ending));
    return true;
}

} // namespace varno
