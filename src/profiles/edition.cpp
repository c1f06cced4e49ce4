#include "profiles/edition.h"

#include "base/text_rules.h"

namespace varno {

const EditionConstants& GeneralEditionConstants()
{
    static const EditionConstants constants{
        "varnovideoconverter.ini",
        "varnovideoformat.ini",
        "Varno Video Converter",
        " ver 1.70 ",
        "skin/videocover.jpg",
        "https://www.varnosoft.com/video-converter/help.html",
        "https://www.varnosoft.com/video-converter/",
        "https://www.varnosoft.com/download/varno-video-converter-setup.exe",
    };
    return constants;
}

const EditionConstants& ZuneEditionConstants()
{
    static const EditionConstants constants{
        "varnozunevideoconverter.ini",
        "varnozuneformat.ini",
        "Varno ZUNE Video Converter",
        " ver 1.60 ",
        "skin/zunevideocover.jpg",
        "https://www.varnosoft.com/zune-video-converter/help.html",
        "https://www.varnosoft.com/zune-video-converter/",
        "https://www.varnosoft.com/download/varno-zune-video-converter-setup.exe",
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

std::optional<Edition> EditionFromName(std::string_view name)
{
    if (SameText(name, "general"))
        return Edition::General;
    if (SameText(name, "zune"))
        return Edition::Zune;
    return std::nullopt;
}

std::string_view SupportUrl()
{
    return "https://www.varnosoft.com/support/";
}

} // namespace varno
