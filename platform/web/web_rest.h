// What the page loads behind the title (web_rest.js fetches it): the rest
// of the font and the pictures the title does not draw. Until they have
// come the title plays; a picture needed before then is waited for.
#pragma once

#include <cstddef>

namespace plat {

// Opens the rest of the font once the page has written it into the file
// system; characters looked up before are looked up again. False while the
// file is not there or cannot be read.
bool UseRestOfFont();

// The buffer the pictures the title does not draw are fetched into, and its
// size: their headers are there from the start, their pixels once the page
// has written them (generated with the resource table, late_pictures.cpp).
unsigned char* LatePictureBytes(std::size_t* size);

}  // namespace plat
