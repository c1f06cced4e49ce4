/*
 * Rewrites an old option setting as one or more current ones. TranslateOldOption picks one path by
 * name: flag options whose flags moved to private options are split by SplitFlags and sorted by
 * TranslateFlags, "partitions" is rebuilt from old partition flags, and plain renames only change
 * the name. Anything else passes through. The three tables are built once on first use and only
 * read afterwards.
 */
#include "media/old_option_spellings.h"

#include <map>

namespace varno {

namespace {

// A flag that left a generic flags option: the private option that holds it now, and the values that
// switch it on and off.
struct MovedFlag
{
    std::string option;
    // A flag given without a sign or with '+' sets `on`, and one with '-' sets `off`, so
    // "-bpyramid" becomes b-pyramid=none.
    std::string on = "1";
    std::string off = "0";
};

const std::map<std::string, std::map<std::string, MovedFlag>>& MovedFlags()
{
    static const std::map<std::string, std::map<std::string, MovedFlag>> table = {
        {"flags2",
         {
             {"wpred", {"weightb"}},
             {"mixed_refs", {"mixed-refs"}},
             {"dct8x8", {"8x8dct"}},
             {"fastpskip", {"fast-pskip"}},
             {"aud", {"aud"}},
             {"mbtree", {"mbtree"}},
             {"psy", {"psy"}},
             {"ssim", {"ssim"}},
             {"intra_refresh", {"intra-refresh"}},
             {"bpyramid", {"b-pyramid", "normal", "none"}},
             {"non_linear_q", {"non_linear_quant"}},
             {"reservoir", {"reservoir"}},
         }},
        {"flags",
         {
             {"scan_offset", {"scan_offset"}},
             {"alt", {"alternate_scan"}},
             {"part", {"data_partitioning"}},
             {"umv", {"umv"}},
             {"aiv", {"aiv"}},
             {"slice", {"structured_slices"}},
         }},
    };
    return table;
}

const std::map<std::string, std::string>& RenamedOptions()
{
    static const std::map<std::string, std::string> table = {
        {"directpred", "direct-pred"},
        {"cqp", "qp"},
    };
    return table;
}

const std::map<std::string, std::string>& OldPartitions()
{
    static const std::map<std::string, std::string> table = {
        {"parti4x4", "i4x4"}, {"parti8x8", "i8x8"}, {"partp4x4", "p4x4"},
        {"partp8x8", "p8x8"}, {"partb8x8", "b8x8"},
    };
    return table;
}

struct FlagToken
{
    char sign; // '+', '-' or 0 for a leading token without a sign
    std::string name;
};

// "+a+b-c" -> (+a) (+b) (-c); "a+b" -> (a) (+b).
std::vector<FlagToken> SplitFlags(const std::string& value)
{
    std::vector<FlagToken> tokens;
    std::size_t position = 0;
    while (position < value.size()) {
        char sign = 0;
        if (value[position] == '+' || value[position] == '-')
            sign = value[position++];
        // A token ends at the next sign, so a name containing '-' would be split in two. An empty
        // value yields no tokens.
        std::size_t end = value.find_first_of("+-", position);
        if (end == std::string::npos)
            end = value.size();
        tokens.push_back({sign, value.substr(position, end - position)});
        position = end;
    }
    return tokens;
}

std::vector<OptionSetting> TranslateFlags(const std::string& name, const std::string& value,
                                          const std::map<std::string, MovedFlag>& moved)
{
    std::vector<OptionSetting> settings;
    std::string remaining;
    // For flags2="+wpred-mbtree+foo" the result is flags2="+foo", weightb="1", mbtree="0". Unknown
    // tokens keep their sign and stay on the old option, while moved ones become settings of their
    // own.
    for (const FlagToken& token : SplitFlags(value)) {
        auto found = moved.find(token.name);
        if (found == moved.end()) {
            remaining += token.sign != 0 ? std::string(1, token.sign) + token.name : token.name;
            continue;
        }
        settings.emplace_back(found->second.option, token.sign == '-' ? found->second.off : found->second.on);
    }
    // The old option is still set when flags are left over, or when nothing moved at all, so an
    // empty value passes through as it came. It goes first and the moved settings follow it.
    if (!remaining.empty() || settings.empty())
        settings.insert(settings.begin(), {name, remaining});
    return settings;
}

std::vector<OptionSetting> TranslatePartitions(const std::string& value)
{
    std::string partitions;
    for (const FlagToken& token : SplitFlags(value)) {
        auto found = OldPartitions().find(token.name);
        // A single token that is not an old partition flag sends the whole value on unchanged.
        if (found == OldPartitions().end())
            return {{"partitions", value}};
        // Removed partitions are dropped, so "+parti4x4+partp8x8-partb8x8" gives "i4x4,p8x8", and
        // a value made only of removals, or an empty one, gives "none".
        if (token.sign != '-')
            partitions += (partitions.empty() ? "" : ",") + found->second;
    }
    return {{"partitions", partitions.empty() ? "none" : partitions}};
}

} // namespace

std::vector<OptionSetting> TranslateOldOption(const std::string& name, const std::string& value)
{
    if (auto moved = MovedFlags().find(name); moved != MovedFlags().end())
        return TranslateFlags(name, value, moved->second);
    if (name == "partitions")
        return TranslatePartitions(value);
    if (auto renamed = RenamedOptions().find(name); renamed != RenamedOptions().end())
        return {{renamed->second, value}};
    return {{name, value}};
}

} // namespace varno
