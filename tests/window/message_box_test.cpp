// Message boxes: modal over the game, timers and painting go on, keyboard
// operation, drawing, and boxes before the window exists.
#include "platform/window/message_box.h"

#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

using plat::wnd::kInfoBlue;
using plat::wnd::kStopRed;

// The client area the tests count pixels over; 474 by 375 is also the size handed to
// LayoutMessageBox below, so counts and button positions refer to the same window.
const plat::Rect kWhole{0, 0, 474, 375};

// Opens no window in SetUp, because some tests need a box before or during window creation; a test
// that wants a game window behind the box calls OpenWindow itself.
class MessageBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    text = Cp932Of("ファイルの読み込みに失敗しました。再履行しますか？");
  }
  // Held in CP932, the encoding MessageBox is given here; LastMessageBox reports the text back in
  // UTF-8.
  std::string text;
};

TEST_F(MessageBoxTest, TimersAndPaintingGoOnWhileItIsOpen) {
  OpenWindow();
  plat::SetTimer(win, 1010, 1000);
  int ticksInside = 0;
  int paintsInside = 0;
  // The handler runs while MessageBox is still on the stack, so whatever it does happens with the
  // box open. It sends no key or click, so its return value becomes the answer.
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    // Counted here rather than before the call, so messages from opening the window are left out
    // of the differences.
    const int before = Count(plat::kWmTimer);
    const int paints = Count(plat::kWmPaint);
    plat::InvalidateRect(win, nullptr);
    headless::AdvanceTime(3000);
    ticksInside = Count(plat::kWmTimer) - before;
    paintsInside = Count(plat::kWmPaint) - paints;
    return plat::kIdCancel;
  });
  EXPECT_EQ(plat::MessageBox(win, text.c_str(), plat::kMbRetryCancel | plat::kMbIconInformation),
            plat::kIdCancel);
  // 3000 ms at a period of 1000 ms gives three ticks.
  EXPECT_EQ(ticksInside, 3);
  EXPECT_GE(paintsInside, 1);
  EXPECT_EQ(headless::MessageBoxCount(), 1);
  EXPECT_EQ(headless::LastMessageBox().textUtf8,
            "ファイルの読み込みに失敗しました。再履行しますか？");
  EXPECT_TRUE(headless::LastMessageBox().hasOwner);
  EXPECT_EQ(headless::LastMessageBox().type, plat::kMbRetryCancel | plat::kMbIconInformation);
}

TEST_F(MessageBoxTest, KeysGoToTheBoxNotToTheGame) {
  OpenWindow();
  plat::InputBox* box = AnswerLikeBox();
  // Static because the filter lambda captures nothing; cleared separately, since the initializer
  // runs just once per process.
  static int filterCalls = 0;
  filterCalls = 0;
  plat::SetInputBoxFilter(box, [](plat::InputBox*, unsigned) { ++filterCalls; });
  plat::SetFocusBox(box);
  bool imeDuringBox = true;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    // Sampled before any key is sent, so it shows that opening the box is enough to switch text
    // input off.
    imeDuringBox = headless::TextInputActive();
    headless::PressKey(plat::kVkUp);
    headless::CommitText("x");
    headless::PressKey(plat::kVkReturn);
    return plat::kIdCancel;  // the key answered first
  });
  EXPECT_EQ(plat::MessageBox(win, text.c_str(), plat::kMbOk), plat::kIdOk);
  EXPECT_EQ(filterCalls, 0);
  EXPECT_EQ(headless::BoxTextUtf8(box), "");
  EXPECT_FALSE(imeDuringBox);
  EXPECT_TRUE(headless::TextInputActive()) << "the box gets the input method back";
  // And with the main window focused the game sees no key either.
  plat::SetFocusMain(win);
  headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) {
    headless::PressKey(plat::kVkDown);
    return plat::kIdOk;
  });
  plat::MessageBox(win, text.c_str(), plat::kMbOk);
  EXPECT_EQ(Count(plat::kWmKeyDown), 0);
  // The same key again with the box closed: it now arrives, so the zero above comes from the box
  // and not from a key that never reaches the game.
  headless::PressKey(plat::kVkDown);
  EXPECT_EQ(Count(plat::kWmKeyDown), 1);
}

// Each row replays its keys inside the open box. The first button starts with the focus, and
// arrows wrap: Right, Right goes Retry, Cancel, Retry, while one Left from Retry lands on Cancel.
// Letters answer without regard to focus, so R after Right still means Retry, but C and R do
// nothing in a box with just OK. Esc gives Cancel, or OK where there is no Cancel.
TEST_F(MessageBoxTest, KeyboardOperation) {
  constexpr unsigned kTab = 9, kEsc = 27, kSpace = 32, kLeft = 37, kRight = 39;
  struct Case {
    unsigned type;
    std::vector<unsigned> keys;
    int answer;
  };
  const Case cases[] = {
      {plat::kMbOk, {plat::kVkReturn}, plat::kIdOk},
      {plat::kMbOk, {kSpace}, plat::kIdOk},
      {plat::kMbOk, {kEsc}, plat::kIdOk},
      {plat::kMbOk, {'C', 'R', kRight, plat::kVkReturn}, plat::kIdOk},
      {plat::kMbRetryCancel, {plat::kVkReturn}, plat::kIdRetry},
      {plat::kMbRetryCancel, {kRight, plat::kVkReturn}, plat::kIdCancel},
      {plat::kMbRetryCancel, {kRight, kRight, plat::kVkReturn}, plat::kIdRetry},
      {plat::kMbRetryCancel, {kLeft, kSpace}, plat::kIdCancel},
      {plat::kMbRetryCancel, {kTab, plat::kVkReturn}, plat::kIdCancel},
      {plat::kMbRetryCancel, {kEsc}, plat::kIdCancel},
      {plat::kMbRetryCancel, {'C'}, plat::kIdCancel},
      {plat::kMbRetryCancel, {kRight, 'R'}, plat::kIdRetry},
      {plat::kMbRetryCancel, {plat::kVkUp, plat::kVkDown}, 0},  // unanswered: the handler's
  };
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.keys.size() << " keys");
    headless::SetMessageBoxHandler([&c](const headless::MessageBoxInfo&) {
      for (unsigned k : c.keys) headless::PressKey(k);
      return plat::kIdCancel;
    });
    const int result = plat::MessageBox(win, text.c_str(), c.type);
    // A row with answer 0 presses no answering key, so the handler's own Cancel must come back.
    EXPECT_EQ(result, c.answer ? c.answer : plat::kIdCancel);
  }
}

// A button answers when the mouse button goes down and comes up on it; a
// release elsewhere, a press elsewhere, or a click off the buttons does not.
TEST_F(MessageBoxTest, MouseOperation) {
  struct Case {
    const char* what;
    int button;  // pressed on this button (-1: off the buttons)
    int releasedOn;
    int answer;  // 0: unanswered, the handler's
  };
  const Case cases[] = {
      {"click on Retry", 0, 0, plat::kIdRetry},
      {"click on Cancel", 1, 1, plat::kIdCancel},
      {"pressed on Retry, released on Cancel", 0, 1, 0},
      {"pressed off the buttons, released on Retry", -1, 0, 0},
      {"pressed on Cancel, released off it", 1, -1, 0},
  };
  OpenWindow();
  // The layout is computed here from the same text, buttons and window size as the box opened
  // below, so the clicks land where its buttons are.
  const plat::wnd::MessageBoxModel shown(text, plat::kMbRetryCancel, true);
  const plat::wnd::MessageBoxLayout l = plat::wnd::LayoutMessageBox(shown, 474, 375);
  // Maps a button index, 0 for Retry and 1 for Cancel, to the centre of that button; -1 gives a
  // point in the panel that lies on neither.
  const auto at = [&](int i, int* x, int* y) {
    if (i < 0) {
      *x = l.panel.left + 5;
      *y = l.panel.top + 30;
    } else {
      *x = (l.buttons[i].left + l.buttons[i].right) / 2;
      *y = (l.buttons[i].top + l.buttons[i].bottom) / 2;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Once with each answer of the handler: a box the mouse answered gives
    // the mouse's answer both times.
    for (int fallback : {plat::kIdRetry, plat::kIdCancel}) {
      headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
        int x = 0, y = 0;
        at(c.button, &x, &y);
        headless::MouseDown(x, y);
        at(c.releasedOn, &x, &y);
        headless::MouseUp(x, y);
        return fallback;
      });
      const int result = plat::MessageBox(win, text.c_str(), plat::kMbRetryCancel);
      // For an unanswered row the result must follow the fallback: pressed on Retry and released
      // on Cancel gives Retry in the first pass and Cancel in the second.
      EXPECT_EQ(result, c.answer ? c.answer : fallback);
    }
  }
  // Behind the open box, the mouse reaches no input line.
  plat::InputBox* line = AnswerLikeBox();
  plat::SetFocusBox(line);
  headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) {
    // This point lies inside the input line, whose interior starts at x 2, y 347 and is 26 rows
    // high.
    headless::DoubleClick(100, 360);
    return plat::kIdOk;
  });
  // Entered before the box opens, since an open box keeps text from the line; without text there
  // would be nothing to select.
  headless::CommitText("あいう");
  plat::MessageBox(win, "x", plat::kMbOk);
  EXPECT_EQ(headless::BoxSelectedUtf8(line), "");
}

// With no handler the first button answers. An id that the box has no button for, such as Retry in
// an OK box, is replaced in the same way.
TEST_F(MessageBoxTest, AnswersWithoutAHandlerOrWithAForeignId) {
  OpenWindow();
  EXPECT_EQ(plat::MessageBox(win, "x", plat::kMbRetryCancel), plat::kIdRetry);
  EXPECT_EQ(plat::MessageBox(win, "x", plat::kMbOk), plat::kIdOk);
  headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) { return plat::kIdRetry; });
  EXPECT_EQ(plat::MessageBox(win, "x", plat::kMbOk), plat::kIdOk);
  EXPECT_EQ(headless::MessageBoxCount(), 3);
}

TEST_F(MessageBoxTest, IsDrawnOverTheFrameWithItsIconAndGoesAway) {
  struct Case {
    unsigned type;
    plat::Color iconColor;
    plat::Color otherIcon;
  };
  const Case cases[] = {
      {plat::kMbOk | plat::kMbIconStop, kStopRed, kInfoBlue},
      {plat::kMbRetryCancel | plat::kMbIconInformation, kInfoBlue, kStopRed},
  };
  OpenWindow();
  const plat::Color backColor = plat::Rgb(10, 200, 30);
  plat::PatBlt(back, 0, 0, 480, 400, plat::kBlackness);
  // The back surface is filled beyond the 474 by 375 client area, so every visible pixel has this
  // colour unless something is drawn over it.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 480; ++x) plat::SetPixel(back, x, y, backColor);
  plat::InvalidateRect(win, nullptr);
  for (const Case& c : cases) {
    int icon = 0, other = 0, caption = 0, centreBack = 0;
    // The pixels are counted inside the handler because the box is gone from the screen once
    // MessageBox returns.
    headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
      const plat::Surface* s = headless::Screen();
      icon = CountColor(s, kWhole, c.iconColor);
      other = CountColor(s, kWhole, c.otherIcon);
      caption = CountColor(s, kWhole, plat::wnd::kCaptionBlue);
      // A 20 by 20 square around the window's centre, near (237, 187).
      centreBack = CountColor(s, plat::Rect{227, 177, 247, 197}, backColor);
      return plat::kIdOk;
    });
    plat::MessageBox(win, text.c_str(), c.type);
    // A solid disc about 20 pixels across already covers some 314 pixels.
    EXPECT_GT(icon, 300) << "a filled icon disc";
    EXPECT_EQ(other, 0);
    EXPECT_GT(caption, 0);
    EXPECT_EQ(centreBack, 0) << "the box covers the middle of the window";
    const plat::Surface* after = headless::Screen();
    EXPECT_EQ(CountColor(after, kWhole, c.iconColor), 0);
    // All 177750 pixels are back to the game's colour, so no trace of panel, caption or buttons is
    // left.
    EXPECT_EQ(CountColor(after, kWhole, backColor), 474 * 375);
  }
}

TEST_F(MessageBoxTest, WorksBeforeTheWindowExists) {
  int stopPixels = 0;
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    stopPixels = CountColor(headless::Screen(), kWhole, kStopRed);
    return plat::kIdOk;
  });
  // Read before the box opens, so that a higher count afterwards shows the box was presented with
  // no window there to paint.
  const int presents = headless::PresentCount();
  EXPECT_EQ(plat::MessageBox(nullptr, Cp932Of("サウンドの初期化に失敗しました。").c_str(),
                             plat::kMbOk | plat::kMbIconStop),
            plat::kIdOk);
  EXPECT_GT(stopPixels, 300);
  EXPECT_GT(headless::PresentCount(), presents);
  EXPECT_FALSE(headless::LastMessageBox().hasOwner);
  EXPECT_EQ(headless::LastMessageBox().textUtf8, "サウンドの初期化に失敗しました。");
}

// A box opened by the creation handler: a timer started before it ticks
// while it is open, and the unshown window gets no paint request.
TEST_F(MessageBoxTest, OpenedDuringWindowCreation) {
  std::vector<unsigned> order;
  // Uses the window passed in, as win is not assigned until CreateMainWindow returns.
  onMessage = [&](plat::Window* w, unsigned msg, std::uintptr_t) {
    order.push_back(msg);
    if (msg == plat::kWmCreate) {
      plat::SetTimer(w, 1020, 100);
      plat::MessageBox(nullptr, "x", plat::kMbOk | plat::kMbIconStop);
    }
  };
  headless::SetMessageBoxHandler([](const headless::MessageBoxInfo&) {
    // With a period of 100 ms, 250 ms holds ticks at 100 and 200; the remaining 50 ms is too short
    // for a third.
    headless::AdvanceTime(250);
    return plat::kIdOk;
  });
  // Created directly so that the window stays unshown until ShowMainWindow below.
  plat::WindowDesc d;
  d.proc = &Proc;
  win = plat::CreateMainWindow(d);
  ASSERT_NE(win, nullptr);
  const std::vector<unsigned> expected = {plat::kWmCreate, plat::kWmTimer, plat::kWmTimer};
  EXPECT_EQ(order, expected);
  plat::ShowMainWindow(win);
  // Called for its effect, not its result: the paint that showing the window made due is delivered
  // by now, and it is the first.
  headless::Screen();
  EXPECT_EQ(Count(plat::kWmPaint), 1);
}

TEST_F(MessageBoxTest, ClosingTheWindowCancelsTheBoxThenDestroys) {
  OpenWindow();
  bool destroyedInside = false;
  onMessage = [](plat::Window*, unsigned msg, std::uintptr_t) {
    if (msg == plat::kWmDestroy) plat::PostQuitMessage(3);
  };
  // Closing cancels the box, so the Retry returned here is overruled and the caller gets Cancel.
  // Destruction waits until the code that opened the box has finished with its window.
  headless::SetMessageBoxHandler([&](const headless::MessageBoxInfo&) {
    headless::CloseWindow();
    destroyedInside = Count(plat::kWmDestroy) > 0;
    return plat::kIdRetry;
  });
  // Starts true so that the check at the end fails if the timer handler never gets past its box.
  bool destroyedBeforeReturn = true;
  // The box is opened from a timer tick, as a game handler would.
  onMessage = [&](plat::Window* w, unsigned msg, std::uintptr_t) {
    if (msg == plat::kWmTimer) {
      // Timers keep running under an open box, so a timer left alive could tick again and open a
      // second box inside the first.
      plat::KillTimer(w, 1);
      EXPECT_EQ(plat::MessageBox(w, "x", plat::kMbRetryCancel), plat::kIdCancel);
      destroyedBeforeReturn = Count(plat::kWmDestroy) > 0;
    }
    if (msg == plat::kWmDestroy) plat::PostQuitMessage(3);
  };
  plat::SetTimer(win, 1, 10);
  headless::AdvanceTime(10);
  EXPECT_FALSE(destroyedInside);
  EXPECT_FALSE(destroyedBeforeReturn);
  EXPECT_EQ(Count(plat::kWmDestroy), 1);
  EXPECT_EQ(headless::MainWindow(), nullptr);
  // The quit was already posted from the destroy message, so the loop ends and returns its code,
  // 3.
  EXPECT_EQ(plat::RunMessageLoop(), 3);
}

}  // namespace
