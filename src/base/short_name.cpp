#include "base/short_name.h"

namespace varno {

namespace {
// Byte offset of character `count` of a UTF-8 text (its size when the text is shorter).
std::size_t CharacterOffset(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
        const auto byte = static_cast<unsigned char>(text[offset]);
        if ((byte & 0xC0) != 0x80) {
            if (characters == count)
                return offset;
            ++characters;
        }
    }
    return text.size();
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t characters = 0;
    for (char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return characters;
}

} // namespace

// The middle goes: the start of the folder and the end of the name, with its extension, stay.
std::string ShortSourceName(const std::string& path, std::size_t longestWhole, std::size_t kept)
{
    const std::size_t characters = CharacterCount(path);
    if (characters <= longestWhole)
        return path;
    const std::size_t tail = kept / 2;
    const std::size_t head = kept - tail;
    return path.substr(0, CharacterOffset(path, head)) + "…" +
           path.substr(CharacterOffset(path, characters - tail));
}

} // namespace varno
