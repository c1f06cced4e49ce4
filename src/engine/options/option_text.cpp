/*
 * Turns option text into name/value pairs: line breaks are first normalised to LF, then each line
 * is split at its first '=', with the name lowercased and the value kept as written.
 */
#include "engine/options/option_text.h"

#include "base/text_rules.h"

namespace varno {

namespace {
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size()))
        text.replace(position, from.size(), to);
}
} // namespace

std::string NormalizeOptionText(std::string_view text)
{
    std::string normal = Trim(text);
    // CR LF must become LF before lone CR is replaced; in the other order "\r\n" would turn into
    // "\n\n" and add an empty line.
    ReplaceAll(normal, "\r\n", "\n");
    ReplaceAll(normal, "\r", "\n");
    ReplaceAll(normal, "<CRLF>", "\n");
    return normal;
}

std::vector<OptionLine> ParseOptionText(std::string_view text)
{
    std::vector<OptionLine> lines;
    const std::string normal = NormalizeOptionText(text);
    if (normal.empty())
        return lines;
    std::size_t start = 0;
    // Ends once start passes the size; a blank line between two LFs still yields an entry whose
    // name and value are both empty.
    while (start <= normal.size()) {
        std::size_t end = normal.find('\n', start);
        if (end == std::string::npos)
            end = normal.size();
        const std::string_view line(normal.data() + start, end - start);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            lines.push_back({LowerCase(line), {}});
        else
            lines.push_back({LowerCase(line.substr(0, equals)), std::string(line.substr(equals + 1))});
        start = end + 1;
    }
    return lines;
}

} // namespace varno
