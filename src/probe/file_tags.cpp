/*
 * Reads the creation time, year and track from a container's metadata tags. Absent, unparsable or
 * non-positive values become the sentinels the records use.
 */
#include "probe/file_tags.h"

#include <charconv>
#include <cstring>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/parseutils.h>
}

namespace varno {

namespace {

// The decimal number a tag's value begins with, when it is positive.
int LeadingNumber(const AVDictionary* metadata, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    if (entry == nullptr)
        return -1;
    const char* begin = entry->value;
    // Only spaces are skipped, because from_chars rejects leading whitespace. Parsing stops at the
    // first non-digit, so "3/12" gives 3 and "2004-05-01" gives 2004, while "0" or "abc" give -1.
    while (*begin == ' ')
        ++begin;
    int value = 0;
    auto [end, error] = std::from_chars(begin, begin + std::strlen(begin), value);
    return error == std::errc() && end != begin && value > 0 ? value : -1;
}

} // namespace

std::int64_t CreationTimeOf(const AVDictionary* metadata)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, "creation_time", nullptr, 0);
    std::int64_t microseconds = 0;
    // av_parse_time with duration 0 reads a date as microseconds since the epoch; the division
    // below truncates them to whole seconds.
    if (entry == nullptr || av_parse_time(&microseconds, entry->value, 0) < 0)
        return 0;
    return microseconds / 1000000;
}

int YearOf(const AVDictionary* metadata)
{
    const int year = LeadingNumber(metadata, "year");
    // The "date" tag is consulted only when "year" is missing or not positive.
    return year > 0 ? year : LeadingNumber(metadata, "date");
}

int TrackOf(const AVDictionary* metadata)
{
    return LeadingNumber(metadata, "track");
}

} // namespace varno
