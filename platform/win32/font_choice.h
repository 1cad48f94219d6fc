// Which installed face stands for the face the game names. The game asks
// for the system's "ＭＳ 明朝"; a machine without it (Windows without the
// Japanese supplemental fonts, a fresh Wine prefix) most often has another
// Mincho, and a Gothic would make every text heavier.
#pragma once

#include <string>
#include <vector>

namespace w32 {

// wanted and the installed family names in UTF-8. The wanted face when it
// is installed; for a Mincho the first installed of the known Minchos,
// then of the known Gothics (and the other way round for a Gothic); else
// wanted as it stands, for GDI's own choice by character set.
std::string ChooseFace(const std::string& wanted, const std::vector<std::string>& installed);

}  // namespace w32
