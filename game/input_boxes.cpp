#include "game/input_boxes.h"

#include <cstdint>

#include "game/layout.h"
#include "game/state.h"

namespace {

void InputLineProc(plat::InputBox* box, unsigned vk) {
  if (vk != plat::kVkReturn) return;
  plat::GetInputBoxText(box, InputText, sizeof InputText);
  // May destroy the box; the layer then passes the key on no further.
  plat::SendMessage(plat::GetInputBoxParent(box), plat::kWmUser,
                    static_cast<std::uintptr_t>(plat::GetInputBoxId(box)), 0);
}

plat::InputBox* CreateBox(plat::Window* w, int x, int y, int width, int height, int id,
                          plat::Font* font, unsigned style) {
  plat::InputBox* b = plat::CreateInputBox(w, x, y, width, height, id, font, style);
  plat::SetInputBoxFilter(b, InputLineProc);
  return b;
}

}  // namespace

plat::InputBox* CreateAnswerBox(plat::Window* w) {
  const plat::Rect client = plat::GetClientRect(w);
  return CreateBox(w, 0, client.bottom - 30, client.right, 30, kAnswerBoxId, AnswerFont,
                   plat::kBoxClientEdge);
}

// Where the layout puts it, whether the box centres its text or, as the
// system's edit control, puts it at its top.
plat::InputBox* CreateNameBox(plat::Window* w, int row) {
  const plat::Rect r = NameBoxRect(row);
  return CreateBox(w, r.left, r.top, r.right - r.left, r.bottom - r.top, kNameBoxId, BaseFont,
                   plat::kBoxCenter);
}
