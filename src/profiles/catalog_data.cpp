/*
 * Holds the fixed category and profile lists of the General and Zune editions and the two
 * output-format combo lists, each built once on first call. Catalog serves a mutable copy per
 * edition that starts as the built-in list; RefreshCatalogs rebuilds it as the built-ins plus the
 * categories ExtraCategories supplies. A profile is identified by the FormatCode of its category
 * index and position. CatalogProfiles and FindProfile therefore depend on Catalog's order at the
 * time of the call, and a profile's code changes when categories before it are added, removed or
 * reordered.
 */
#include "profiles/catalog_data.h"

#include "profiles/extra_profiles.h"

#include <algorithm>

namespace varno {

// Names are product data shown to users and stored in settings files: they stay exactly as shipped,
// spelling included.

const std::vector<CatalogCategory>& GeneralCatalog()
{
    // Built once, on the first call, and kept until exit, so the returned reference stays valid.
    // Each category's index in this list is the hundreds of its profiles' codes: "Apple H.264 720p
    // (1280 x 720) (*.mp4)" is category 2, position 5, code 205.
    static const std::vector<CatalogCategory> categories = {
        {"Apple iPod",
         {
             "iPod Video MPEG-4 (*.mp4)",
             "iPod Video H.264 (*.mp4)",
             "iPod MPEG-4 Excellent (320 x 240)(*.mp4)",
             "iPod MPEG-4 Normal (320 x 240)(*.mp4)",
             "iPod MPEG-4 Mini (320 x 240)(*.mp4)",
             "iPod Touch MPEG-4 Excellent (*.mp4)",
             "iPod Touch MPEG-4 (480 x 320) (*.mp4)",
             "iPod Touch MPEG-4 (320 x 240) (*.mp4)",
             "iPod Touch MPEG-4 Wide Screen (*.mp4)",
         }},
        {"Apple iPhone",
         {
             "iPhone MPEG-4 Extra Video (*.mp4)",
             "iPhone MPEG-4 Wide Screen (*.mp4)",
             "iPhone MPEG-4 Movie (*.mp4)",
             "iPhone Movie for 480p TV Out (*.mp4)",
             "iPhone Movie for 576p TV Out (*.mp4)",
         }},
        {"Apple TV",
         {
             "Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)",
             "Apple TV (640 x 480) MPEG-4 Normal (*.mp4)",
             "Apple TV (640 x 480) MPEG-4 Mini (*.mp4)",
             "Apple H.264 (320 x 240) (*.mp4)",
             "Apple H.264 480P (640 x 480) (*.mp4)",
             "Apple H.264 720p (1280 x 720) (*.mp4)",
         }},
        {"GPhone",
         {
             "GPhone MPEG-4 Movie (*.mp4)",
         }},
        {"Sony PSP",
         {
             "PSP MPEG-4 Excellent Quality (*.mp4)",
             "PSP MPEG-4 Normal Quality (*.mp4)",
             "PSP MPEG-4 Mini Size (*.mp4)",
             "PSP H.264/AVC Video (*.mp4)",
             "PSP Video (480P) (*.mp4)",
         }},
        {"Sony PS3",
         {
             "PS3 MPEG-4 Video (480P) (*.mp4)",
             "PS3 MPEG-4 Video (480P) Excellent (*.mp4)",
             "PS3 MPEG-4 Video (720P) (*.mp4)",
             "PS3 MPEG-4 Video (1080P) (*.mp4)",
         }},
        {"Microsoft Zune",
         {
             "Microsoft Zune MPEG-4 Video (*.mp4)",
             "Microsoft Zune MPEG-4 AVC Video (*.mp4)",
             "Microsoft Zune Windows Media Video (*.wmv)",
         }},
        {"Sony Walkman",
         {
             "Sony Walkman MPEG-4 Video (*.mp4)",
             "Sony Walkman AVC Video (*.mp4)",
             "Sony Walkman WMV Video (*.wmv)",
         }},
        {"Archos",
         {
             "Archos H.264 Video (*.mp4)",
             "Archos MPEG4 Video (*.mp4)",
             "Archos 105 Video (*.wmv)",
             "Archos 404/405 Video (*.avi)",
             "Archos 504/604 Video (*.avi)",
             "Archos 605/705/TV+ Video (*.avi)",
             "Archos AV500/700 Video (*.avi)",
         }},
        {"Creative Zen",
         {
             "Creative Zen H.264 Video (*.mp4)",
             "Creative Zen MPEG4 Video (*.mp4)",
             "Creative Zen Xvid Video (*.avi)",
             "Creative Zen X-Fi Video (*.avi)",
             "Creative Zen Vison Video (*.avi)",
             "Creative Zen Vison M Video (*.avi)",
             "Creative Zen Vison W Video (*.avi)",
         }},
        {"iRiver",
         {
             "iRiver H.264 Video (*.mp4)",
             "iRiver MPEG4 Video (*.mp4)",
             "iRiver WMV Video (*.wmv)",
             "iRiver Xvid Video (*.avi)",
             "iRiver E10 Video (*.avi)",
             "iRiver U10/Clix Video (*.avi)",
             "iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)",
             "iRiver Spinn/D28/DICPLE D30 Video (*.avi)",
             "iRiver P10/P20 Video (*.avi)",
             "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)",
         }},
        {"Sandisk Sansa",
         {
             "Sandisk Sansa AVI Video (*.avi)",
             "Sandisk Sansa WMV Video (*.wmv)",
             "Sandisk Sansa MPEG-4 Video (*.mp4)",
         }},
        {"Microsoft xbox 360",
         {
             "Microsoft Xbox WMV Video (*.wmv)",
             "Microsoft Xbox AVI Video (*.avi)",
             "Microsoft Xbox MPEG-4 Video (*.mp4)",
         }},
        {"Nitendeo WII",
         {
             "Nitendeo Wii AVI Video (*.avi)",
             "Nitendeo Wii MOV Video (*.mov)",
         }},
        {"Mobile Phone",
         {
             "Mobile Phone 3GP h263 Video(*.3gp)",
             "Mobile Phone 3GP MPEG-4 Video(*.3gp)",
             "Mobile Phone 3GP2 h263 Video(*.3gp)",
             "Mobile Phone 3GP2 MPEG-4 Video(*.3gp)",
             "Mobile Phone MPEG-4 Video(*.mp4)",
             "Nokia N Series MPEG-4 Video(*.mp4)",
         }},
        {"BlackBerry",
         {
             "BlackBerry MPEG-4 Video(*.mp4)",
         }},
        {"Nokia",
         {
             "Nokia N Series MPEG-4 Video (*.mp4)",
         }},
        {"Windows Mobile",
         {
             "Dell Axim 51 Video (*.wmv)",
             "Dell Axim 51V Video (*.wmv)",
             "HP iPAQ hw6500 Series Video (*.wmv)",
             "HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)",
             "HP iPAQ hx4700 Series Video (*.wmv)",
             "Palm Treo Series Video (*.wmv)",
             "HTC Touch Diamond Video (*.wmv)",
             "General Pocket PC Video (*.wmv)",
         }},
        {"Quick Time Video - MOV",
         {
             "MOV - Quick Time Video (*.mov)",
         }},
        {"Flash Video",
         {
             "Flash Video Format (*.flv)",
             "Flash SWF Format (*.swf)",
         }},
        {"Toshiba Gigabeat",
         {
             "Toshiba Gigabeat WMV Movie (*.wmv)",
         }},
        {"HD Video",
         {
             "HD AVI Video (*.avi)",
             "HD Divx Video (*.avi)",
             "HD H.264/MPEG-4 AVC Video (*.mp4)",
             "HD MOV Video (*.mov)",
             "HD WMV Video (*.wmv)",
             "HD MPEG-4 Video (*.mp4)",
             "HD Xvid Video (*.avi)",
             "HD MPEG2-PS Video (*.mpg)",
             "HD MPEG2-TS Video (*.ts)",
         }},
        {"DVD Video",
         {
             "DVD - NTSC MPEG-2 Moive (*.mpg)",
             "DVD - PAL MPEG-2 Moive (*.mpg)",
         }},
        {"SVCD Video",
         {
             "SVCD - NTSC MPEG-2 Moive (*.mpg)",
             "SVCD - PAL MPEG-2 Moive (*.mpg)",
         }},
        {"VCD Video",
         {
             "VCD - NTSC MPEG-1 Moive (*.mpg)",
             "VCD - PAL MPEG-1 Moive (*.mpg)",
         }},
        {"Matroska Video - MKV",
         {
             "MKV - Matroska Video (*.mkv)",
         }},
        {"General Video formates",
         {
             "MPEG-1 Video (*.mpg)",
             "MPEG-2 Video (*.mpg)",
             "MPEG-4 Video (*.mp4)",
             "H.264/MPEG-4 AVC Video (*.mp4)",
             "AVI Video (*.avi)",
             "WMV Video (*.wmv)",
             "Divx Video (*.avi)",
             "Xvid Video (*.avi)",
             "DV - NTSC -Digital Video Format (*.dv)",
             "DV - PAL -Digital Video Format (*.dv)",
         }},
        {"General Audio formates",
         {
             "MP3 MPEG Layer-3 Audio (*.mp3)",
             "AAC Advenced Audio Codec (*.aac)",
             "M4A MPEG-4 Audio (*.m4a)",
             "WMA - Windows Meida Audio (*.wma)",
             "WAV - Waveform Audio (*.wav)",
             "OGG Vorbis Audio Codec (*.ogg)",
             "AC-3 Audio Codec (*.ac3)",
         }},
    };
    return categories;
}

const std::vector<CatalogCategory>& ZuneCatalog()
{
    // The General list has 28 categories, so indices 26 and 27 are its last two, the general video
    // and audio formats; they are copied by value and land at Zune indices 1 and 2. Their codes
    // therefore differ by edition: "AVI Video (*.avi)" is 2604 in General and 104 in Zune. Calling
    // GeneralCatalog here initializes it first when needed.
    static const std::vector<CatalogCategory> categories = {
        {"Zune Video",
         {
             "ZUNE - MPEG-4 Video (*.mp4)",
             "ZUNE - MPEG-4 AVC Video (*.mp4)",
             "ZUNE - Windows Media Video (*.wmv)",
         }},
        // The general edition's video and audio formats, same names, same order.
        GeneralCatalog()[26],
        GeneralCatalog()[27],
    };
    return categories;
}

const std::vector<std::string>& GeneralFormatComboItems()
{
    // 56 items, in an order of their own that matches neither catalog's positions; nothing in this
    // file ties them to codes.
    static const std::vector<std::string> items = {
        "iPod Video MPEG-4 (*.mp4)",
        "iPod Video H.264  (*.mp4)",
        "iPod (320 x 240) MPEG-4 Excellent (*.mp4)",
        "iPod (320 x 240) MPEG-4 Normal (*.mp4)",
        "iPod (320 x 240) MPEG-4 Mini (*.mp4)",
        "Apple TV MPEG-4 High 480P (640 x 480) (*.mp4)",
        "Apple TV MPEG-4 Low  480P (640 x 480) (*.mp4)",
        "Apple TV MPEG-4 Normal 480P (640 x 480) (*.mp4)",
        "iPod Touch MPEG-4 Excellent (*.mp4)",
        "iPod Touch MPEG-4 (480 x 320) (*.mp4)",
        "iPod Touch MPEG-4 (320 x 240) (*.mp4)",
        "iPod Touch MPEG-4 Wide Screen (*.mp4)",
        "iPhone MPEG-4 Extra Video (*.mp4)",
        "iPhone MPEG-4 Wide Screen (*.mp4)",
        "Apple H.264 (320 x 240) (*.mp4)",
        "Apple H.264 480P (640 x 480)  (*.mp4)",
        "Apple H.264 720p (1280 x 720) (*.mp4)",
        "AVI Audio-Video Interleaved (*.avi)",
        "DivX Movie (*.avi)",
        "Xvid Movie (*.avi)",
        "iRiver PMP Video (*.avi)",
        "Creative Zen Player Video (*.avi)",
        "Archos Player Video (*.avi)",
        "PS3 MPEG-4 Video (480P)(*.mp4)",
        "PS3 MPEG-4 Video (480P) Excellent(*.mp4)",
        "PS3 MPEG-4 Video (720P)(*.mp4)",
        "PS3 MPEG-4 Video (1080P)(*.mp4)",
        "PSP MPEG-4 Excellent Quality(*.mp4)",
        "PSP MPEG-4 Normal Quality(*.mp4)",
        "PSP MPEG-4 Mini Size(*.mp4)",
        "PSP H.264/AVC Video (*.mp4)",
        "PSP Video (480P)(*.mp4)",
        "3GPP  -h263 - 3rd Generation Partnership Project (*.3gp)",
        "3GPP  -mpeg4- 3rd Generation Partnership Project (*.3gp)",
        "3GPP2 -h263 - 3rd Generation Partnership Project2 (*.3g2)",
        "3GPP2 -mpeg4- 3rd Generation Partnership Project2 (*.3g2)",
        "MOV - QuickTime (*.mov)",
        "MPEG-1 Moive (*.mpg)",
        "ZUNE - MPEG-4 Video (*.mp4)",
        "ZUNE - MPEG-4 AVC Video (*.mp4)",
        "ZUNE - Windows Media Video (*.wmv)",
        "M4V MPEG-4 Video (No Audio Track)(*.m4v)",
        "MP4 MPEG-4 Video (*.mp4)",
        "MPEG-2 Moive (*.mpg)",
        "MKV - Matroska Video Format(*.mkv)",
        "DVD - NTSC MPEG-2 Video (*.mpg)",
        "DVD - PAL MPEG-2 Video (*.mpg)",
        "VCD - NTSC MPEG-1 Video (*.mpg)",
        "VCD - PAL MPEG-1 Video (*.mpg)",
        "SVCD - NTSC MPEG-2 Video (*.mpg)",
        "SVCD - PAL MPEG-2 Video (*.mpg)",
        "M4A MPEG-4 Audio (*.m4a)",
        "MP3 MPEG Layer-3 Audio (*.mp3)",
        "AAC Advenced Audio Codec (*.aac)",
        "WMA - Windows Meida Audio (*.wma)",
        "OGG Vorbis Audio Codec (*.ogg)",
    };
    return items;
}

const std::vector<std::string>& ZuneFormatComboItems()
{
    // 10 items, so FormatComboDropDownCount gives 10 for Zune, against 20 for General.
    static const std::vector<std::string> items = {
        "ZUNE - MPEG-4 Video ( *.mp4)",
        "ZUNE - MPEG-4 AVC Video ( *.mp4)",
        "ZUNE WMV -Windows Media Video (*.wmv)",
        "MOV - QuickTime (*.mov)",
        "WAV - Waveform Audio (*.wav)",
        "WMA - Windows Meida Audio (*.wma)",
        "M4A MPEG-4 Audio (*.m4a)",
        "MP3 MPEG Layer-3 Audio (*.mp3)",
        "AAC Advenced Audio Codec (*.aac)",
        "OGG Vorbis Audio Codec (*.ogg)",
    };
    return items;
}

// Unlike Catalog, this never includes the categories RefreshCatalogs adds, so it is the fixed base
// each refresh starts from.
const std::vector<CatalogCategory>& BuiltInCatalog(Edition edition)
{
    return edition == Edition::General ? GeneralCatalog() : ZuneCatalog();
}

namespace {

// Mutable per-edition catalogs behind Catalog. Until RefreshCatalogs first runs they equal the
// built-in lists, so Catalog can be used before any refresh, only without extra categories.
std::vector<CatalogCategory>& FullCatalog(Edition edition)
{
    // Function-local statics: both copies are made on the first call for either edition, since
    // control passes both declarations in order on that call.
    static std::vector<CatalogCategory> general = GeneralCatalog();
    static std::vector<CatalogCategory> zune = ZuneCatalog();
    return edition == Edition::General ? general : zune;
}

} // namespace

// Rebuilds both catalogs from the built-ins each time, so a second call replaces the extra
// categories rather than appending them twice. Extra categories follow the built-ins in
// ExtraCategories order: the first gets index 28 in General and 3 in Zune, making the same extra
// profile code 2800 in one edition and 300 in the other.
void RefreshCatalogs()
{
    for (Edition edition : {Edition::General, Edition::Zune}) {
        std::vector<CatalogCategory> categories = BuiltInCatalog(edition);
        for (const ExtraCategory& extra : ExtraCategories()) {
            CatalogCategory category{extra.Name, {}};
            // Only each profile's Name is taken into the catalog.
            for (const FileProfile& profile : extra.Profiles)
                category.Profiles.push_back(profile.Name);
            categories.push_back(std::move(category));
        }
        // The assignment replaces the vector's contents in place. The reference Catalog returns
        // keeps working, but references or iterators into its elements taken earlier do not.
        FullCatalog(edition) = std::move(categories);
    }
}

const std::vector<CatalogCategory>& Catalog(Edition edition)
{
    return FullCatalog(edition);
}

// The combo lists are fixed; RefreshCatalogs does not touch them.
const std::vector<std::string>& FormatComboItems(Edition edition)
{
    return edition == Edition::General ? GeneralFormatComboItems() : ZuneFormatComboItems();
}

int FormatComboDropDownCount(Edition edition)
{
    // The 56 General items give 20 rows; the 10 Zune items give 10.
    return std::min(static_cast<int>(FormatComboItems(edition).size()), 20);
}

// Built fresh from the current Catalog on each call, so it reflects the last RefreshCatalogs. An
// empty category contributes no entries but still takes up its index.
std::vector<ProfileEntry> CatalogProfiles(Edition edition)
{
    std::vector<ProfileEntry> entries;
    const std::vector<CatalogCategory>& categories = Catalog(edition);
    // Category index and position come from the loop counters, so Code, CategoryIndex and Category
    // agree with where the name sits in Catalog.
    for (std::size_t index = 0; index < categories.size(); ++index) {
        const CatalogCategory& category = categories[index];
        for (std::size_t position = 0; position < category.Profiles.size(); ++position) {
            // Codes stay distinct only while every category has fewer than 100 profiles: position
            // 100 of category 0 would read as 100, the code of category 1's first profile.
            entries.push_back({FormatCode(static_cast<int>(index), static_cast<int>(position)),
                               static_cast<int>(index), category.Name, category.Profiles[position]});
        }
    }
    return entries;
}

// Scans the whole list from CatalogProfiles and returns a copy of the first entry with the code. A
// position past a category's end, or a category this edition lacks, gives nothing.
std::optional<ProfileEntry> FindProfile(Edition edition, int code)
{
    // The range-for keeps the temporary vector alive for the loop, and the return copies the entry
    // out before the vector is destroyed.
    for (ProfileEntry& entry : CatalogProfiles(edition)) {
        if (entry.Code == code)
            return entry;
    }
    return std::nullopt;
}

} // namespace varno
