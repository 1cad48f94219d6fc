// The modal message box: which buttons it has, its keyboard operation, and
// how it is drawn over the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat::wnd {

class MessageBoxModel {
 public:
  MessageBoxModel(std::string textCp932, unsigned type, bool hasOwner);

  const std::string& text() const { return text_; }
  unsigned type() const { return type_; }
  bool hasOwner() const { return hasOwner_; }
  const std::vector<int>& buttons() const { return buttons_; }
  int focusIndex() const { return focus_; }
  bool answered() const { return result_ != 0; }
  int result() const { return result_; }
  bool HasButton(int id) const;

  // Left/Right/Tab move between the buttons, Enter/Space press the focused
  // one, Esc cancels (an OK-only box: OK), R and C are the accelerators.
  void OnKey(unsigned vk, unsigned mods);
  // Answers with id; an id the box has no button for answers the first.
  void Answer(int id);
  // The answer when the box is closed without a choice (window closed,
  // program quitting): Cancel when there is one, else the first button.
  int CloseAnswer() const;

 private:
  std::string text_;
  unsigned type_;
  bool hasOwner_;
  std::vector<int> buttons_;
  int focus_ = 0;
  int result_ = 0;
};

// Where the panel and its buttons lie in a frame of the given size.
struct MessageBoxLayout {
  Rect panel;
  Rect caption;
  Rect icon;  // empty without an icon
  Rect text;
  std::vector<Rect> buttons;
};
MessageBoxLayout LayoutMessageBox(const MessageBoxModel& box, int frameWidth, int frameHeight);
void DrawMessageBox(Surface* frame, const MessageBoxModel& box);

// Colours the icons are drawn with (tests look for them).
constexpr Color kStopRed = Rgb(224, 0, 0);
constexpr Color kInfoBlue = Rgb(0, 64, 224);
constexpr Color kCaptionBlue = Rgb(0, 0, 128);

}  // namespace plat::wnd
