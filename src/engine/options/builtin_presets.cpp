/*
 * Builds the fixed table of named encoder presets as newline-separated key=value text, once on
 * first use, and finds a preset by name with SameText. Most entries come from a Speed record:
 * SpeedText writes its full settings, FirstPassText derives a quicker first-pass variant, and
 * LosslessText a fixed-quantiser variant. DeviceText writes the settings the device presets share,
 * and a few entries are hand-written lists that only override some keys. Several names map to the
 * same text, e.g. "normal" and "fast", or "hq" and "slow".
 */
#include "engine/options/builtin_presets.h"

#include "base/text_rules.h"

#include <initializer_list>

namespace varno {

namespace {
// Every line, the last included, ends with "\n"; an empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\n");
    return text;
}

// One speed of the encoder: how hard it searches. Slower speeds look at more partitions, search a
// wider area with a finer sub-pixel refinement and keep more reference frames.
struct Speed
{
    // Written as the partitions= value: a flag string where + turns a partition type on and - off.
    const char* Partitions;
    // Written as me_method=, e.g. "dia", "hex", "umh", "tesa" or "esa".
    const char* MotionSearch;
    // Written as subq=.
    int SubPixel;
    // Written as me_range=.
    int Range;
    // Written as refs=; more than one also adds mixed_refs to flags2.
    int References;
    // Written as bf=.
    int BFrames;
    // Written as trellis=.
    int Trellis;
    // Written as b_strategy=.
    int BStrategy;
    // Written as directpred=.
    int DirectPrediction;
    // Written as wpredp=.
    int WeightedP;
};

// kAllPartitions turns on all four partition types, kNoPartitions turns all four off.
constexpr const char* kAllPartitions = "+parti8x8+parti4x4+partp8x8+partb8x8";
constexpr const char* kNoPartitions = "-parti8x8-parti4x4-partp8x8-partb8x8";

std::string SpeedText(const Speed& speed, bool cabac)
{
    // Only "libx264-ultrafast" passes false here and gets coder=0; every other caller passes true.
    std::string text = Lines({cabac ? "coder=1" : "coder=0", "flags=+loop", "cmp=+chroma"});
    text += "partitions=" + std::string(speed.Partitions) + "\n";
    text += "me_method=" + std::string(speed.MotionSearch) + "\n";
    text += "subq=" + std::to_string(speed.SubPixel) + "\n";
    text += "me_range=" + std::to_string(speed.Range) + "\n";
    text += Lines({"g=250", "keyint_min=25", "sc_threshold=40", "i_qfactor=0.71"});
    text += "b_strategy=" + std::to_string(speed.BStrategy) + "\n";
    text += Lines({"qcomp=0.6", "qmin=10", "qmax=51", "qdiff=4"});
    text += "bf=" + std::to_string(speed.BFrames) + "\n";
    text += "refs=" + std::to_string(speed.References) + "\n";
    text += "directpred=" + std::to_string(speed.DirectPrediction) + "\n";
    text += "trellis=" + std::to_string(speed.Trellis) + "\n";
    // kVeryfast, with one reference, gets flags2 without mixed_refs; kFast, with two, gets it.
    text += speed.References > 1 ? "flags2=+mixed_refs+wpred+dct8x8+fastpskip\n"
                                 : "flags2=+wpred+dct8x8+fastpskip\n";
    text += "wpredp=" + std::to_string(speed.WeightedP) + "\n";
    return text;
}

// A first pass only gathers statistics: it searches little and keeps one reference.
std::string FirstPassText(const Speed& speed)
{
    // The copy keeps the range, B-frames, b_strategy, direct prediction and weighted prediction of
    // the speed and overrides only the search settings.
    Speed quick = speed;
    quick.Partitions = kNoPartitions;
    quick.MotionSearch = "dia";
    quick.SubPixel = 2;
    quick.References = 1;
    quick.Trellis = 0;
    // cabac is always true here, so "libx264-ultrafast_firstpass" gets coder=1 while
    // "libx264-ultrafast" gets coder=0.
    return SpeedText(quick, true);
}

// Lossless: the quantiser is fixed at 0, so rate control settings do not apply.
std::string LosslessText(const Speed& speed)
{
    // Unlike SpeedText: no bf, b_strategy, qcomp, qmin, qmax, trellis or wpredp keys, and flags2
    // without wpred and dct8x8.
    std::string text = Lines({"coder=1", "flags=+loop", "cmp=+chroma"});
    text += "partitions=" + std::string(speed.Partitions) + "\n";
    text += "me_method=" + std::string(speed.MotionSearch) + "\n";
    text += "subq=" + std::to_string(speed.SubPixel) + "\n";
    text += "me_range=" + std::to_string(speed.Range) + "\n";
    text += Lines({"g=250", "keyint_min=25", "sc_threshold=40"});
    text += "refs=" + std::to_string(speed.References) + "\n";
    text += speed.References > 1 ? "flags2=+mixed_refs+fastpskip\n" : "flags2=+fastpskip\n";
    // cqp=0 fixes the quantiser at zero.
    text += Lines({"cqp=0"});
    return text;
}

// Field order: partitions, motion search, subq, range, refs, bf, trellis, b_strategy, directpred,
// wpredp. kMedium, for one, reads hex, subq 7, range 16, 3 refs, 3 B-frames, trellis 1, b_strategy
// 1, directpred 1, wpredp 2.
constexpr Speed kUltrafast{kNoPartitions, "dia", 0, 16, 1, 0, 0, 0, 1, 0};
constexpr Speed kSuperfast{"+parti8x8+parti4x4", "dia", 1, 16, 1, 3, 0, 1, 1, 0};
constexpr Speed kVeryfast{kAllPartitions, "hex", 2, 16, 1, 3, 0, 1, 1, 0};
constexpr Speed kFaster{kAllPartitions, "hex", 4, 16, 2, 3, 1, 1, 1, 1};
constexpr Speed kFast{kAllPartitions, "hex", 6, 16, 2, 3, 1, 1, 1, 2};
constexpr Speed kMedium{kAllPartitions, "hex", 7, 16, 3, 3, 1, 1, 1, 2};
constexpr Speed kSlow{kAllPartitions, "umh", 8, 16, 5, 3, 2, 2, 3, 2};
constexpr Speed kSlower{kAllPartitions, "umh", 9, 16, 8, 3, 2, 2, 3, 2};
// From kVeryslow on the search range widens from 16 to 24.
constexpr Speed kVeryslow{kAllPartitions, "umh", 10, 24, 16, 8, 2, 2, 3, 2};
constexpr Speed kPlacebo{kAllPartitions, "tesa", 10, 24, 16, 16, 2, 2, 3, 2};
// kMaximum differs from kPlacebo only in the exhaustive "esa" search.
constexpr Speed kMaximum{kAllPartitions, "esa", 10, 24, 16, 16, 2, 2, 3, 2};

// The settings the device presets share; the devices differ in profile, bit rate and buffer.
std::string DeviceText(const char* coder, const char* partitions, bool bFrames, const char* bitRate,
                       const char* maxRate)
{
    // The coder and partitions arguments are whole lines, written as given.
    std::string text =
        Lines({coder, "flags=+loop", "level=30", "cmp=+chroma", partitions, "me_method=umh", "subq=7",
               "me_range=16", "g=250", "keyint_min=25", "sc_threshold=40", "i_qfactor=0.71", "b_strategy=1",
               "qcomp=0.6", "qmin=10", "qmax=51", "qdiff=4"});
    if (bFrames)
        text += "bf=3\n";
    text += Lines({"refs=1", "directpred=1", "trellis=2"});
    // A null bitRate leaves out the b= line; only "libx264-ps3" passes one.
    if (bitRate)
        text += std::string(bitRate) + "\n";
    text += std::string(maxRate) + "\n";
    text += Lines({"bufsize=4000000", "bt=256000", "sc_threshold=40"});
    return text;
}

std::vector<OptionsPreset> MakePresets()
{
    // Built once and shared by the "libx264-psp" and "libx264-mp4" entries.
    const std::string mp4 = DeviceText("coder=1", "partitions=+parti4x4+parti8x8+partp8x8+partb8x8", true,
                                       "b=1250000", "maxrate=1500000");
    // These hand-written entries that stop after a few keys set only those keys.
    return {
        {"libx264-baseline", Lines({"coder=0", "bf=0", "flags2=-wpred-dct8x8", "wpredp=0"})},
        {"libx264-default", Lines({"coder=1",
                                   "flags=+loop",
                                   "cmp=+chroma",
                                   "partitions=+parti8x8+parti4x4+partp8x8+partb8x8",
                                   "me_method=hex",
                                   "subq=7",
                                   "me_range=16",
                                   "g=250",
                                   "keyint_min=25",
                                   "sc_threshold=40",
                                   "i_qfactor=0.71",
                                   "b_strategy=1",
                                   "qcomp=0.6",
                                   "qmin=10",
                                   "qmax=51",
                                   "qdiff=4",
                                   "bf=3",
                                   "refs=3",
                                   "directpred=1",
                                   "trellis=1",
                                   "flags2=+mixed_refs+wpred+dct8x8+fastpskip",
                                   "wpredp=2"})},
        {"libx264-fast", SpeedText(kFast, true)},
        {"libx264-fast_firstpass", FirstPassText(kFast)},
        {"libx264-faster", SpeedText(kFaster, true)},
        {"libx264-faster_firstpass", FirstPassText(kFaster)},
        {"libx264-fastfirstpass", FirstPassText(kMedium)},
        {"libx264-hq", SpeedText(kSlow, true)},
        {"libx264-ipod320", Lines({"coder=0", "bf=0", "refs=1", "flags2=-wpred-dct8x8", "level=13",
                                   "maxrate=768000", "bufsize=3000000", "wpredp=0"})},
        {"libx264-ipod640", Lines({"coder=0", "bf=0", "refs=1", "flags2=-wpred-dct8x8", "level=30",
                                   "maxrate=10000000", "bufsize=10000000", "wpredp=0"})},
        {"libx264-lossless_fast", LosslessText(kFaster)},
        {"libx264-lossless_max", LosslessText(kMaximum)},
        {"libx264-lossless_medium", LosslessText(kMedium)},
        {"libx264-lossless_slow", LosslessText(kSlow)},
        {"libx264-lossless_slower", LosslessText(kSlower)},
        {"libx264-lossless_ultrafast", LosslessText(kUltrafast)},
        {"libx264-main", Lines({"coder=1", "flags2=-dct8x8"})},
        {"libx264-max", SpeedText(kMaximum, true)},
        {"libx264-medium", SpeedText(kMedium, true)},
        {"libx264-medium_firstpass", FirstPassText(kMedium)},
        {"libx264-normal", SpeedText(kFast, true)},
        {"libx264-placebo", SpeedText(kPlacebo, true)},
        {"libx264-placebo_firstpass", FirstPassText(kPlacebo)},
        {"libx264-slow", SpeedText(kSlow, true)},
        {"libx264-slow_firstpass", FirstPassText(kSlow)},
        {"libx264-slower", SpeedText(kSlower, true)},
        {"libx264-slower_firstpass", FirstPassText(kSlower)},
        {"libx264-slowfirstpass", FirstPassText(kSlow)},
        {"libx264-superfast", SpeedText(kSuperfast, true)},
        {"libx264-superfast_firstpass", FirstPassText(kSuperfast)},
        {"libx264-ultrafast", SpeedText(kUltrafast, false)},
        {"libx264-ultrafast_firstpass", FirstPassText(kUltrafast)},
        {"libx264-veryfast", SpeedText(kVeryfast, true)},
        {"libx264-veryfast_firstpass", FirstPassText(kVeryfast)},
        {"libx264-veryslow", SpeedText(kVeryslow, true)},
        {"libx264-veryslow_firstpass", FirstPassText(kVeryslow)},
        {"libx264-psp", mp4},
        {"libx264-ps3", DeviceText("coder=1", "partitions=+parti4x4+parti8x8+partp8x8+partb8x8", true,
                                   nullptr, "maxrate=3500000")},
        {"libx264-ipod", DeviceText("coder=0", "partitions=+parti4x4+parti8x8+partp8x8", false, "b=1000000",
                                    "maxrate=1250000")},
        {"libx264-mp4", mp4},
    };
}
} // namespace

const std::vector<OptionsPreset>& BuiltinPresets()
{
    // A function-local static is built once, on the first call, and the standard makes that
    // initialisation thread-safe.
    static const std::vector<OptionsPreset> presets = MakePresets();
    return presets;
}

const OptionsPreset* FindBuiltinPreset(const std::string& name)
{
    for (const OptionsPreset& preset : BuiltinPresets()) {
        // The first name that matches wins; nullptr comes back when none does.
        if (SameText(preset.Name, name))
            return &preset;
    }
    return nullptr;
}

} // namespace varno
