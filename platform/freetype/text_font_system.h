// Where the fonts come from differs by system: fontconfig finds them on
// Linux, the browser build carries its own files. The shared FreeType text
// asks through these; each system defines them once.
#pragma once

#include <functional>
#include <string>

namespace plat {

struct FontFace;

namespace font_system {

// Opens the face at index in a font file, or the one already open; null
// when the file does not do (unreadable, not scalable, no Unicode map).
using OpenFace = std::function<FontFace*(const std::string& file, int index)>;

// Starts at start-up what the first lookup would otherwise wait for.
void Prepare();

// The face for a family name (UTF-8), opened through open; null when there
// is no font at all.
FontFace* Resolve(const std::string& family, const OpenFace& open);

// The file holding the characters the face's own file lacks, written there
// later (the browser fetches it behind the title); null where one file
// holds the whole face.
const char* RestFile();

}  // namespace font_system

// Opens the rest of the face from RestFile once it is there; characters
// looked up before are looked up again. False while it is not there or
// cannot be read, and where there is none.
bool OpenRestOfFont();

}  // namespace plat
