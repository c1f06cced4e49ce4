// The probe's multi-line report of an open file.
#pragma once

#include "probe/stream_info.h"

#include <string>

struct AVFormatContext;

namespace varno {

// File name, format, size, duration, start time, bit rate, creation time, metadata, then the programs
// with their streams and the streams of no program; every line ends in CR LF.
std::string InfoText(const AVFormatContext* context, const std::string& fileName, std::int64_t fileSize,
                     const FileStreamInfo& fileInfo);

// The report with plain line feeds, as the command-line converter prints it and the information window
// copies it.
std::string PlainInfoText(std::string infoText);

// "yyyy-mm-dd hh:mm:ss" of seconds since 1970-01-01 UTC, in the machine's local time.
std::string LocalDateTimeText(std::int64_t secondsSince1970);

} // namespace varno
