// The player's Mozc where the game does not install into it (Windows, the
// browser, a system other than Linux): no profile folder, every update refused, nothing to reload.
#include "platform/mozc.h"

namespace plat {

std::string MozcProfileFolder() { return ""; }

MozcUpdate UpdateMozcUserDictionary(bool, const std::function<MozcEdit(std::string&)>&) {
  MozcUpdate r;
  r.problem = "this build does not install into Mozc";
  return r;
}

MozcReload ReloadMozc() { return MozcReload::kNotRunning; }

}  // namespace plat
