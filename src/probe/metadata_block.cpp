/*
 * Renders an AVDictionary as the report's indented Metadata section. Tag frame identifiers are
 * renamed to readable names through a fixed table.
 */
#include "probe/metadata_block.h"

#include "media/text_printf.h"

#include <cstring>
#include <map>

extern "C" {
#include <libavutil/dict.h>
}

namespace varno {

std::string MetadataDisplayKey(const std::string& key)
{
    // Tag frame identifiers (two generations of them) and their readable names.
    static const std::map<std::string, std::string> kDisplayKeys = {
        {"TALB", "album"},     {"TAL", "album"},      {"TCOM", "composer"},  {"TCON", "genre"},
        {"TCO", "genre"},      {"TCOP", "copyright"}, {"TDRL", "date"},      {"TENC", "encoder"},
        {"TEN", "encoder"},    {"TIT2", "title"},     {"TT2", "title"},      {"TLAN", "language"},
        {"TPE1", "artist"},    {"TP1", "artist"},     {"TPOS", "disc"},      {"TPUB", "publisher"},
        {"TRCK", "track"},     {"TRK", "track"},      {"TSOA", "albumsort"}, {"TSOP", "authorsort"},
        {"TSOT", "titlesort"}, {"TYER", "year"},
    };
    auto found = kDisplayKeys.find(key);
    // The lookup is case-sensitive, and keys not in the table are returned unchanged.
    return found != kDisplayKeys.end() ? found->second : key;
}

std::string MetadataBlock(const AVDictionary* dictionary, const std::string& indent)
{
    const int count = av_dict_count(dictionary);
    // av_dict_count gives 0 for a null dictionary, so no dictionary prints nothing.
    if (count == 0)
        return {};
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this is the first entry, and
    // the loop below walks all of them the same way.
    const AVDictionaryEntry* first = av_dict_get(dictionary, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    // A lone language tag prints nothing. When other entries exist, the header is written and
    // language is simply skipped.
    if (count == 1 && std::strcmp(first->key, "language") == 0)
        return {};
    std::string block = indent + "Metadata:\r\n";
    for (const AVDictionaryEntry* entry = first; entry != nullptr;
         entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) {
        if (std::strcmp(entry->key, "language") == 0)
            continue;
        // %-16s pads the name to 16 columns, so with indent "  " a title line reads "    title
        // : value".
        block += FormatText("%s  %-16s: %s\r\n", indent.c_str(), MetadataDisplayKey(entry->key).c_str(),
                            entry->value);
    }
    return block;
}

} // namespace varno
