// Container fields that this library generation keeps only as metadata tags.
#pragma once

#include <cstdint>

struct AVDictionary;

namespace varno {

// Seconds since 1970-01-01 UTC of the "creation_time" tag; 0 when there is none or it is unreadable.
std::int64_t CreationTimeOf(const AVDictionary* metadata);

// The year of the "year" tag, else the leading year of the "date" tag; -1 when neither gives one.
int YearOf(const AVDictionary* metadata);

// The track number of the "track" tag ("3" or "3/12"); -1 when there is none.
int TrackOf(const AVDictionary* metadata);

} // namespace varno
