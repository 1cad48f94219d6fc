// The program's pictures are all in its resources from the start: nothing
// to wait for before they are drawn.
#include "platform/resource_pages.h"

namespace plat {

void AwaitResourceBytes(const unsigned char*, std::size_t) {}

}  // namespace plat
