// The main window: creation and destruction of everything that lives with it
// (fonts, BackBuffer, pictures, sound), painting, focus, and which pictures
// each scene keeps decoded.
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/content.h"
#include "game/layout.h"
#include "game/sjis.h"
#include "pictures/pictures.h"
#include "platform/cp932.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

struct FontSpec {
  plat::Font** font;
  int height;
  int weight;
};
// Creation order is deletion order.
constexpr FontSpec kFonts[] = {
    {&AnswerFont, 18, 400},    {&LineFont, 60, 700},   {&BaseFont, 16, 400},
    {&ReadingFont, 20, 400},   {&CountFont, 30, 700},  {&StoryFont, 16, 400},
    {&ListSmallFont, 11, 400}, {&FinaleFont, 16, 400},
};

void OnCreate(plat::Window* w) {
  GameWindow = w;
  PicturesScene = -1;

  const char* face = Sjis("ＭＳ 明朝");
  for (const FontSpec& f : kFonts) *f.font = plat::CreateFont(f.height, f.weight, face);
  if (!plat::HaveJapaneseFont()) {
    // Written in ASCII: without a Japanese font nothing else could be read.
    plat::MessageBox(nullptr,
                     "No Japanese font is installed, so the game's text cannot be shown.\n"
                     "Install the package fonts-ipafont-mincho "
                     "(sudo apt-get install fonts-ipafont-mincho).",
                     plat::kMbOk | plat::kMbIconInformation);
  }

  BackBuffer = plat::CreateSurface(kBackBufferWidth, kBackBufferHeight);
  LoadBitmapSet(BackBuffer);
  plat::SelectFont(BackBuffer, BaseFont);
  StartScenes(w);
  plat::SetTimer(w, kTitleMusicTimerId, 100);
  static_cast<void>(BindSoundKit());  // a failed bind has told the player; the game plays on silent
  SavedMasterVolume = EZS_GetDSoundVol();
}

void OnDestroy(plat::Window* w) {
  UnbindSoundKit();
  for (const FontSpec& f : kFonts) {
    plat::DeleteFont(*f.font);
    *f.font = nullptr;
  }
  ReleaseBitmapSet();
  plat::DestroySurface(BackBuffer);
  BackBuffer = nullptr;
  AnswerBox = nullptr;
  NameBox = nullptr;
  plat::KillTimer(w, kClockTimerId);
  plat::KillTimer(w, kTitleMusicTimerId);
  GameWindow = nullptr;
  plat::PostQuitMessage(0);
}

void OnPaint(plat::Window* w) {
  plat::Surface* s = plat::BeginPaint(w);
  if (s && BackBuffer) {
    plat::BitBlt(s, 0, 0, kBackBufferWidth, kBackBufferHeight, BackBuffer, 0, 0, plat::kSrcCopy);
  }
  plat::EndPaint(w);
}

void OnSetFocus() {
  if (SceneState == Scene::kRound && AnswerBox) {
    plat::SetFocusBox(AnswerBox);
  } else if (SceneState == Scene::kRanking && NameBox) {
    plat::SetFocusBox(NameBox);
  }
}

std::intptr_t HandleMessage(plat::Window* w, unsigned msg, std::uintptr_t wParam,
                            std::intptr_t /*lParam*/) {
  switch (msg) {
    case plat::kWmCreate:
      OnCreate(w);
      return 0;
    case plat::kWmDestroy:
      OnDestroy(w);
      return 0;
    case plat::kWmSetFocus:
      OnSetFocus();
      return 0;
    case plat::kWmPaint:
      OnPaint(w);
      return 0;
    case plat::kWmKeyDown:
      SceneKeyDown(w, static_cast<unsigned>(wParam));
      return 0;
    case plat::kWmTimer:
      if (wParam == kTitleMusicTimerId) {
        if (SceneState == Scene::kTitle) StartStream("gion5.wav");
        plat::KillTimer(w, kTitleMusicTimerId);
      } else {
        SceneTimer(w, static_cast<unsigned>(wParam));
      }
      return 0;
    case plat::kWmUser:
      SceneInputNotify(w, static_cast<int>(wParam));
      return 0;
    case plat::kWmFontChange:
      SceneFontChange(w);
      return 0;
    default:
      return 0;
  }
}

void KeepScenePictures() {
  if (SceneNumber(SceneState) == PicturesScene) return;
  PicturesScene = SceneNumber(SceneState);
  unsigned keep = kNoPictures;
  if (SceneState == Scene::kTitle || SceneState == Scene::kModeMenu) keep = kTitlePictures;
  if (SceneState == Scene::kRound) keep = kRoundPictures;
  KeepOnlyPictures(keep, MenuCursor);
}

std::intptr_t MainWindowProc(plat::Window* w, unsigned msg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  const std::intptr_t result = HandleMessage(w, msg, wParam, lParam);
  KeepScenePictures();
  return result;
}

}  // namespace

plat::Window* CreateGameWindow() {
  plat::WindowDesc d;
  d.className = "sorenji";
  d.caption = "Sumibara";
  d.iconGroup = 261;
  d.outerWidth = kBackBufferWidth;
  d.outerHeight = kBackBufferHeight;
  d.proc = MainWindowProc;
  plat::Window* w = plat::CreateMainWindow(d);
  if (w) plat::ShowMainWindow(w);
  return w;
}

int SumibaraMain() {
  // The launcher could not make or enter the player's folder, where the
  // ranking is kept: the player is told in the game's own box, not only on
  // a terminal that a desktop start does not show.
  if (const char* why = std::getenv("SUMIBARA_FOLDER_ERROR")) {
    const std::string text = Sjis("保存先のフォルダーを使えません。") +
                             std::string("\nSumibara cannot use its folder:\n") +
                             plat::Utf8ToCp932(why);
    plat::MessageBox(nullptr, text.c_str(), plat::kMbOk | plat::kMbIconStop);
    return 1;
  }
  // What window creation would wait on longest, the font configuration and
  // the sound kit's libraries, is started now, beside the display's
  // start-up, and in this order: loading libraries takes a lock that the
  // display's start-up takes once at its very beginning, reading the fonts
  // takes none.
  plat::PrepareFonts();
  PrefetchKit();
  // No window (no display, no window class): a failure, not a game played.
  if (!CreateGameWindow()) return 1;
  return plat::RunMessageLoop();
}
