/*
 * Keeps option values, set by name, on default library contexts so they can be copied onto real
 * contexts later. SetDefaultOption translates old spellings. For each result, SetOneOption tries a
 * generic option first (codec contexts, then format, then scaler, then a media-type prefix) and
 * otherwise checks it as a private option of some codec or muxer. Each accepted option's library
 * name goes into Names, and private values go into PrivateOptions; ApplyOptions and
 * ApplyPrivateOptions later read those lists. AllocOptionDefaults must run first, because
 * SetDefaultOption refuses a store without a video codec context.
 */
#include "media/option_store.h"

#include "media/logger.h"
#include "media/old_option_spellings.h"
#include "media/private_options.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace varno {

namespace {

// The option flag of each media type; 0 takes any option.
constexpr int kMediaTypeFlags[kOptionMediaTypes] = {AV_OPT_FLAG_VIDEO_PARAM, AV_OPT_FLAG_AUDIO_PARAM, 0,
                                                    AV_OPT_FLAG_SUBTITLE_PARAM, 0};
constexpr AVMediaType kMediaTypes[kOptionMediaTypes] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO,
                                                        AVMEDIA_TYPE_DATA, AVMEDIA_TYPE_SUBTITLE,
                                                        AVMEDIA_TYPE_ATTACHMENT};

bool IsBlank(const std::string& text)
{
    // Control characters count as blank too, so a name or value made only of tabs or newlines is
    // refused, just like an empty one.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

const AVOption* FindOption(void* context, const std::string& name)
{
    return context != nullptr ? av_opt_find(context, name.c_str(), nullptr, 0, 0) : nullptr;
}

struct SetResult
{
    const AVOption* option = nullptr; // the generic option found, if any
    bool found = false;
    bool failed = false;
};

SetResult SetGenericOption(OptionDefaults& store, const std::string& name, const std::string& value)
{
    SetResult result;
    // The option is looked up on the video context only. It is then set on every media-type
    // context whose flag it carries, and the data and attachment contexts, with flag 0, take it
    // whatever its flags. The first refused value stops the loop at once.
    const AVOption* codecOption = FindOption(store.CodecOptions[0].get(), name);
    for (int type = 0; codecOption != nullptr && type < kOptionMediaTypes; ++type) {
        if (kMediaTypeFlags[type] != 0 && (codecOption->flags & kMediaTypeFlags[type]) == 0)
            continue;
        result.option = codecOption;
        result.found = true;
        if (av_opt_set(store.CodecOptions[type].get(), name.c_str(), value.c_str(), 0) < 0) {
            result.failed = true;
            return result;
        }
    }
    for (void* context :
         {static_cast<void*>(store.FormatOptions.get()), static_cast<void*>(store.ScalerOptions.get())}) {
        // Format and scaler contexts are tried only when no codec context had the option, and the
        // first of them that has it wins.
        if (result.found)
            break;
        if (const AVOption* option = FindOption(context, name)) {
            result = {option, true, av_opt_set(context, name.c_str(), value.c_str(), 0) < 0};
        }
    }
    // "ab" is the audio "b", "vb" the video "b", "sfoo" the subtitle "foo".
    const std::string rest = name.substr(1);
    // name is never empty here, because SetDefaultOption refuses blank names, so name[0] and
    // substr(1) stay in range.
    const int prefixType = name[0] == 'v' ? 0 : name[0] == 'a' ? 1 : name[0] == 's' ? 3 : -1;
    if (!result.found && prefixType >= 0 && !rest.empty()) {
        if (const AVOption* option = FindOption(store.CodecOptions[prefixType].get(), rest)) {
            result = {option, true,
                      av_opt_set(store.CodecOptions[prefixType].get(), rest.c_str(), value.c_str(), 0) < 0};
        }
    }
    return result;
}

void KeepPrivateOption(OptionDefaults& store, const std::string& name, const std::string& value)
{
    auto same = std::find_if(store.PrivateOptions.begin(), store.PrivateOptions.end(),
                             [&](const auto& setting) { return setting.first == name; });
    // A repeated name keeps its first place and takes the new value.
    if (same != store.PrivateOptions.end())
        same->second = value;
    else
        store.PrivateOptions.emplace_back(name, value);
}

bool SetOneOption(OptionDefaults& store, const std::string& name, const std::string& value)
{
    SetResult generic = SetGenericOption(store, name, value);
    // Names records the library's own name, so after "ab" it holds "b", which is the name
    // ApplyOptions later looks up on real contexts.
    std::string setName = generic.option != nullptr ? generic.option->name : name;
    bool failed = generic.failed;
    if (!generic.found) {
        PrivateOptionCheck check = CheckPrivateOption(name, value);
        if (check == PrivateOptionCheck::Unknown)
            return false;
        failed = check == PrivateOptionCheck::Refused;
        if (!failed)
            KeepPrivateOption(store, name, value);
    }
    if (failed) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid value \"%s\" for option \"%s\"\n", value.c_str(),
               name.c_str());
        return false;
    }
    store.Names.push_back(setName);
    return true;
}

bool DebugRequested(const OptionDefaults& store)
{
    std::int64_t codecDebug = 0, formatDebug = 0;
    // The values are read from the video codec context and the format context, and any value other
    // than 0 switches the program's logger to debug.
    av_opt_get_int(store.CodecOptions[0].get(), "debug", 0, &codecDebug);
    av_opt_get_int(store.FormatOptions.get(), "fdebug", 0, &formatDebug);
    return codecDebug != 0 || formatDebug != 0;
}

} // namespace

bool AllocOptionDefaults(OptionDefaults& store, int scalerFlags)
{
    // Freeing first lets the store be allocated again without keeping earlier contexts, names or
    // private options.
    FreeOptionDefaults(store);
    for (int type = 0; type < kOptionMediaTypes; ++type) {
        store.CodecOptions[type].reset(avcodec_alloc_context3(nullptr));
        AVCodecContext* context = store.CodecOptions[type].get();
        // A failed allocation stops the loop, and the check below then sees the null context and
        // frees everything.
        if (context == nullptr)
            break;
        // The defaults of the media type, as a context made for a codec of that type has them.
        context->codec_type = kMediaTypes[type];
        if (kMediaTypeFlags[type] != 0)
            av_opt_set_defaults2(context, kMediaTypeFlags[type], kMediaTypeFlags[type]);
    }
    store.FormatOptions.reset(avformat_alloc_context());
    // The scaler context only holds scaler option values, so its size and formats are fixed small
    // ones.
    store.ScalerOptions.reset(sws_getContext(16, 16, AV_PIX_FMT_YUV420P, 16, 16, AV_PIX_FMT_YUV420P,
                                             scalerFlags, nullptr, nullptr, nullptr));
    bool complete = store.FormatOptions != nullptr && store.ScalerOptions != nullptr &&
                    std::all_of(std::begin(store.CodecOptions), std::end(store.CodecOptions),
                                [](const CodecContextPtr& context) { return context != nullptr; });
    if (!complete)
        FreeOptionDefaults(store);
    return complete;
}

void FreeOptionDefaults(OptionDefaults& store)
{
    for (CodecContextPtr& context : store.CodecOptions)
        context.reset();
    store.FormatOptions.reset();
    store.ScalerOptions.reset();
    store.Names.clear();
    store.PrivateOptions.clear();
}

bool SetDefaultOption(OptionDefaults& store, const std::string& name, const std::string& value)
{
    if (IsBlank(name) || IsBlank(value) || store.CodecOptions[0] == nullptr)
        return false;
    bool allSet = true;
    for (const auto& [currentName, currentValue] : TranslateOldOption(name, value))
        allSet = SetOneOption(store, currentName, currentValue) && allSet;
    if (allSet && DebugRequested(store))
        LoggerInstance().SetLogLevel(LogLevel::Debug);
    return allSet;
}

void ApplyOptions(const OptionDefaults& store, void* target, void* source, int flags)
{
    for (const std::string& name : store.Names) {
        const AVOption* option = FindOption(source, name);
        // An option is copied only when it carries every bit of `flags`. Its value is read from
        // `source` as text, so `target` parses it again.
        if (option == nullptr || (option->flags & flags) != flags)
            continue;
        std::uint8_t* value = nullptr;
        if (av_opt_get(source, name.c_str(), 0, &value) >= 0 && value != nullptr)
            av_opt_set(target, name.c_str(), reinterpret_cast<const char*>(value), 0);
        av_free(value);
    }
}

void ApplyPrivateOptions(const OptionDefaults& store, const AVClass* privateClass, AVDictionary** dictionary)
{
    if (privateClass == nullptr)
        return;
    for (const auto& [name, value] : store.PrivateOptions) {
        // A fake object made from the class pointer lets the class be searched without a context.
        // av_dict_set with flags 0 replaces an entry of the same name.
        if (av_opt_find(&privateClass, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr)
            av_dict_set(dictionary, name.c_str(), value.c_str(), 0);
    }
}

} // namespace varno
