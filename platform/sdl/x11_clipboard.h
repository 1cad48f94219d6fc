// Reading the X11 clipboard ourselves: SDL's reader takes only a transfer
// that comes in one piece, so a large clipboard (which its owner hands over
// in pieces, the INCR protocol) came out empty.
#pragma once

#include <cstddef>
#include <string>

namespace sdlx11 {

// Reads the CLIPBOARD selection as UTF-8 through a connection of its own,
// in one piece or in many, keeping at most maxBytes (the first ones).
// pump is called while it waits, so that a selection our own window owns
// is still served. False only when no X display can be reached (the caller
// then asks SDL); with no owner, no text there, or an owner that does not
// answer within two seconds, true with what came (often nothing): SDL's
// own reader would wait again and then take the clipboard over.
bool ReadClipboard(std::string* out, std::size_t maxBytes, void (*pump)());

}  // namespace sdlx11
