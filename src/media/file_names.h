// File names as the media libraries take them. Names are UTF-8 and open directly; a name the libraries
// could not take as it is travels as a "unicode:utf8:" URL and opens through the program's own file
// I/O (unicode_io.h).
#pragma once

#include <string>

namespace varno {

inline constexpr const char* kUnicodeUrlPrefix = "unicode:utf8:";

// False for a name that is a URL of a pass-through scheme (unicode, stream, gopher, http, pipe, rtp, tcp,
// udp); otherwise true exactly when the name is not valid UTF-8.
bool NeedsUnicodeUrl(const std::string& name);

// "unicode:utf8:" + name.
std::string ToUnicodeUrl(const std::string& name);

// At least one character after "unicode:utf8:".
bool IsUnicodeUrl(const std::string& url);

// The name inside a "unicode:utf8:" URL: everything after its second ":".
std::string FromUnicodeUrl(const std::string& url);

// The text to give the libraries for `name`: its "unicode:utf8:" URL when NeedsUnicodeUrl; "file:" + the
// absolute path when a relative name with a ":" names an existing local file ("http:x.mp4" is that file,
// never an address); "file:" + name when the text before its first ":" would otherwise be taken for a
// protocol the libraries lack ("clip:1.avi"); else the name itself.
std::string LibraryFileName(const std::string& name);

// The file-system name behind a name or URL a library context carries ("unicode:utf8:" and "file:"
// taken off).
std::string DisplayFileName(const std::string& url);

} // namespace varno
