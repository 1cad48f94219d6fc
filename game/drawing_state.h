// The drawing state of a surface for the length of one drawing operation:
// every operation leaves the BackBuffer's standing state (its font, black
// text on an opaque white background) as it found it.
#pragma once

#include "platform/platform.h"

// Remembers the surface's text colour, background colour, background mode and
// font, and puts them back when it goes. In between the operation sets what
// it needs with the plain platform calls.
class SavedDrawingState {
 public:
  explicit SavedDrawingState(plat::Surface* s)
      : s_(s),
        text_(plat::SetTextColor(s, 0)),
        back_(plat::SetBkColor(s, 0)),
        mode_(plat::SetBkMode(s, plat::kOpaque)),
        font_(plat::SelectedFont(s)) {
    // The setters are the only way to read the colours and the mode; put
    // them straight back.
    Restore();
  }
  // A copy would restore the state a second time.
  SavedDrawingState(const SavedDrawingState&) = delete;
  SavedDrawingState& operator=(const SavedDrawingState&) = delete;
  ~SavedDrawingState() { Restore(); }

 private:
  void Restore() const {
    plat::SetTextColor(s_, text_);
    plat::SetBkColor(s_, back_);
    plat::SetBkMode(s_, mode_);
    plat::SelectFont(s_, font_);
  }

  plat::Surface* s_;
  plat::Color text_;
  plat::Color back_;
  int mode_;
  plat::Font* font_;
};
