/*
 * Gathers the web addresses set at build time into one WebAddresses value; the three related
 * programs appear in the order listed.
 */
#include "profiles/web_addresses.h"

#include "profiles/version.h"

namespace varno {

WebAddresses BuiltWebAddresses()
{
    return {kBuiltWebSiteUrl,
            kBuiltSupportUrl,
            kDefaultDownloadUrl,
            {
                {"Varno Audio Converter", kBuiltAudioConverterUrl},
                {"Varno DVD Creator", kBuiltDvdCreatorUrl},
                {"Varno Video Joiner", kBuiltVideoJoinerUrl},
            }};
}

} // namespace varno
