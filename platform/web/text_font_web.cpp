// The browser build's fonts: one face in two files of its own file system:
// the characters the game itself draws, there from the start, and every
// other character CP932 holds, written there once the page has fetched it
// behind the title (UseRestOfFont). A character of the rest drawn before
// then draws nothing, and is drawn once the rest has come.
#include <string>

#include "platform/freetype/text_font_system.h"
#include "platform/web/web_rest.h"

namespace plat {

namespace font_system {

void Prepare() {}

FontFace* Resolve(const std::string&, const OpenFace& open) { return open("/fonts/ipam.ttf", 0); }

const char* RestFile() { return "/fonts/ipam-rest.ttf"; }

}  // namespace font_system

bool UseRestOfFont() { return OpenRestOfFont(); }

}  // namespace plat
