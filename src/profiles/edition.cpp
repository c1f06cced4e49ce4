/*
 * Supplies each edition's fixed file names, title, version text and splash picture, picks the
 * edition chosen at build time, and turns an edition into its lower-case name and back. Each
 * constant set is a function-local static, built on first use and shared by every caller.
 */
#include "profiles/edition.h"

#include "base/text_rules.h"

namespace varno {

const EditionConstants& GeneralEditionConstants()
{
    static const EditionConstants constants{
        "varnovideoconverter.ini", "varnovideoformat.ini", "Varno Video Converter", " ver 1.70 ",
        "skin/videocover.jpg",
    };
    return constants;
}

const EditionConstants& ZuneEditionConstants()
{
    static const EditionConstants constants{
        "varnozunevideoconverter.ini", "varnozuneformat.ini", "Varno ZUNE Video Converter", " ver 1.60 ",
        "skin/zunevideocover.jpg",
    };
    return constants;
}

Edition BuiltEdition()
{
#ifdef VARNO_GENERAL_EDITION
    return Edition::General;
#else
    return Edition::Zune;
#endif
}

std::string_view EditionName(Edition edition)
{
    return edition == Edition::General ? "general" : "zune";
}

// Compared without regard to case, so "General" is accepted too; any other text gives no edition.
std::optional<Edition> EditionFromName(std::string_view name)
{
    if (SameText(name, "general"))
        return Edition::General;
    if (SameText(name, "zune"))
        return Edition::Zune;
    return std::nullopt;
}

} // namespace varno
