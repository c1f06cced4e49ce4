// The web pages the windows offer: the program's site, its support page, the installer of a newer
// version and related programs. This project runs no web site, so each is a build setting, empty by
// default; an entry with no address is not shown at all.
#pragma once

#include <string>
#include <vector>

namespace varno {

struct RelatedProgram
{
    std::string Caption;
    std::string Address;
};

struct WebAddresses
{
    // The About window's link and Help > Web Site.
    std::string WebSite;
    // Help > Support and Contact.
    std::string Support;
    // The installer a newer version opens when the settings name none.
    std::string Installer;
    // The "Related Software" menu, in its order; an entry with no address is left out of it.
    std::vector<RelatedProgram> Related;
};

// The addresses this program was built with.
WebAddresses BuiltWebAddresses();

} // namespace varno
