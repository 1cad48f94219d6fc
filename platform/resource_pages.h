// The embedded resources lie in the program's read-only data, pages of the
// program file itself. Once a picture is decoded its bytes are not needed
// until it is decoded again, so the pages they fill wholly are given back to
// the system (which reads them from the file again when they are touched).
#pragma once

#include <cstddef>

namespace plat {

void GiveBackResourcePages(const unsigned char* data, std::size_t size);

// Returns once the bytes are there to be decoded: at once where they are
// embedded in the program; in the browser, where the pictures the title does
// not draw come behind it, once they have come.
void AwaitResourceBytes(const unsigned char* data, std::size_t size);

}  // namespace plat
