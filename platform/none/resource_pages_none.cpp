// Giving back the pages of embedded bytes where the system has no call for
// it that the game uses (Windows, the browser): the bytes simply stay.
#include "platform/resource_pages.h"

namespace plat {

void GiveBackResourcePages(const unsigned char*, std::size_t) {}

}  // namespace plat
