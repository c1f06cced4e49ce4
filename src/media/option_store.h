// The store of generic library options: option names the engine does not know itself are tried against
// default codec contexts (one per media type), a default format context and a default scaler context,
// and then against the private options of every codec and muxer. The engine later carries what was set
// onto each real context: generic options with ApplyOptions, private ones as an options dictionary when
// the codec or muxer is opened.
#pragma once

#include "media/av_handles.h"

#include <string>
#include <utility>
#include <vector>

struct AVClass;
struct AVDictionary;

namespace varno {

// Media types 0 video, 1 audio, 2 data, 3 subtitle, 4 attachment.
inline constexpr int kOptionMediaTypes = 5;

struct OptionDefaults
{
    int NameCount() const { return static_cast<int>(Names.size()); }

    // The library's own name of every option set, in the order set.
    std::vector<std::string> Names;
    CodecContextPtr CodecOptions[kOptionMediaTypes];
    FormatContextPtr FormatOptions;
    ScalerPtr ScalerOptions;
    // Options private to some codec or muxer, with their values as given (a later value replaces an
    // earlier one of the same name).
    std::vector<std::pair<std::string, std::string>> PrivateOptions;
};

// Creates the default contexts; false when the memory cannot be had (the store is then freed).
bool AllocOptionDefaults(OptionDefaults& store, int scalerFlags);
void FreeOptionDefaults(OptionDefaults& store);

// Sets option `name` (old spellings translated) to `value`. False for a blank name or value, an unknown
// option (no message), or a value the option refuses: then "Invalid value \"<value>\" for option
// \"<name>\"" is logged through the libraries' log at the error level.
bool SetDefaultOption(OptionDefaults& store, const std::string& name, const std::string& value);

// Copies every stored option that `source` knows with all of `flags` (AV_OPT_FLAG_...) onto `target`.
void ApplyOptions(const OptionDefaults& store, void* target, void* source, int flags);

// Adds the stored private options that `privateClass` (a codec's or muxer's) knows to *dictionary, for
// opening that codec or writing that muxer's header.
void ApplyPrivateOptions(const OptionDefaults& store, const AVClass* privateClass, AVDictionary** dictionary);

} // namespace varno
