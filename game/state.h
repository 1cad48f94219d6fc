// Every program-wide variable of the game, grouped by the part of the game that
// owns it and writes it; every other part only reads it. Each is defined in
// state.cpp with the value the program starts with. The content tables are
// not state and are not here: content/ builds each as a constant object when
// the program starts. tools/analysis/globals.sh holds every other file to
// this.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "content/content.h"
#include "ezsound/ezsound.h"
#include "platform/platform.h"

// ------------------------------------------------------------ the main window
// From window creation to destruction (shell/main_window.cpp).
constexpr unsigned kClockTimerId = 1010;
constexpr unsigned kTitleMusicTimerId = 1020;
constexpr int kAnswerBoxId = 1000;
constexpr int kNameBoxId = 1030;

extern plat::Window* GameWindow;   // null: no window yet, or destroyed
extern plat::Surface* BackBuffer;  // 480 x 400: what the window shows
extern plat::Font* AnswerFont;     // the answer box, 18 px
extern plat::Font* LineFont;       // the scripture line, 60 px bold
extern plat::Font* BaseFont;       // menus, ranking, name box, 16 px
extern plat::Font* ReadingFont;    // the readings over the line, 20 px
extern plat::Font* CountFont;      // the written count on the aftermath, 30 px bold
extern plat::Font* StoryFont;      // the story's scenes, 16 px
extern plat::Font* ListSmallFont;  // a long list of forgotten parts, 11 px
extern plat::Font* FinaleFont;     // the finale's captions, 16 px
extern char InputText[256];        // the last line sent with Enter, CP932; zeros
extern int SavedMasterVolume;      // the kit's master volume at window creation; 0
extern int PicturesScene;          // the scene whose pictures were last kept; -1

// ------------------------------------------------------------ the scene controller
// shell/scene_controller.cpp, the only writer of SceneState.
enum class Scene : int {
  kTitle = 10,
  kModeMenu = 15,
  kIntroFirst = 20,   // story entry 0
  kIntroSecond = 21,  // story entry 1
  kRound = 30,
  kTimeToGo = 40,       // the acolyte calls the master away
  kWarning = 41,        // the master's warning
  kHoursLater = 42,     // "数時間後…"
  kScream = 43,         // the master comes back and screams
  kPity = 50,           // the master pities the priest
  kAftermath = 60,      // the aftermath picture
  kLament = 61,         // the master's lament over the picture
  kLamentList = 62,     // with the list of the forgotten parts
  kLamentEnd = 70,      // the whole lament; Enter chooses the ending
  kNickname = 71,       // the nickname ending begins
  kNicknameShown = 72,  // with the nickname
  kEndingShown = 90,    // the last text of an ending is on screen
  kRanking = 100,
  // The long finale after a fully written body: every number from first to
  // last is a scene, one story entry each.
  kFinaleFirst = 150,
  kFinaleLast = 170,
};
constexpr int SceneNumber(Scene s) { return static_cast<int>(s); }

extern Scene SceneState;           // the scene on screen; Scene::kTitle
extern int MenuCursor;             // the menu item; once a mode is chosen, that mode; 0
extern plat::InputBox* AnswerBox;  // the round's input line; null
extern plat::InputBox* NameBox;    // the ranking's name entry; null

// ------------------------------------------------------------ the round
// round/.
struct RoundStateFields {
  std::int32_t block;  // of the current line: the mode's, or in the mixed mode the drawn line's
  std::int32_t lineIndex;
  std::int32_t partIndex;  // the part whose turn it is, also the one glowing on the figure
  std::int32_t writtenCount;
  std::int32_t secondsLeft;
  bool mixedFlag;  // a game of the mixed mode, until the ranking is left
  bool quitFlag;   // a command word ended the round; not recorded
};
extern RoundStateFields RoundState;          // all zero
extern std::int32_t PartStatus[kParts];      // 1 written, 0 not; all zero
extern std::vector<std::int32_t> MixedPool;  // lines the mixed mode may still draw; empty
extern std::mt19937 MixedRandom;             // draws them; seeded from the clock each round

// ------------------------------------------------------------ the menus
// menus/.
extern int LastCursorItem;  // where the plectrum cursor was last drawn; 0

// ------------------------------------------------------------ the pictures
// pictures/: loaded at window creation, released at its destruction.
struct PictureSurface {
  plat::Surface* context;  // the loaded bitmap, held for the surface's life
  int width;
  int height;
};
constexpr int kFinalePictures = 6;

extern PictureSurface DividedFigure;             // BUNKATSU: the figure, divided into its parts
extern PictureSurface FigureSilhouette;          // BUNMASK: its silhouette, white on black
extern PictureSurface AftermathFigure;           // BUNKATSUX: the figure as drawn for the aftermath
extern PictureSurface Plectrum;                  // BACHI: the menus' cursor
extern PictureSurface PlectrumMask;              // BACHIMASK
extern PictureSurface Lute;                      // BIWA: the title's picture
extern PictureSurface Logo;                      // LOGO
extern PictureSurface PartMasks[kParts];         // each part's mask on the figure
extern PictureSurface OutlineMasks[kParts];      // each part's "L_" mask on the aftermath figure
extern PictureSurface AftermathBackground;       // HAIKEI
extern PictureSurface RoundBackgrounds[kModes];  // by mode, as the ModeTable names them
extern PictureSurface FinalePictures[kFinalePictures];  // PERFECT1..PERFECT6
extern int FigureWidth;                                 // BUNKATSU's size, 200 x 261; 0
extern int FigureHeight;                                // 0
extern std::int32_t* CoverageMask;   // FigureWidth * FigureHeight cells, x * H + y; null
extern plat::Surface* FigureCanvas;  // the figure being tinted; null
extern plat::Surface* SavedScreen;   // 480 x 400 copy of the aftermath screen; null

// ------------------------------------------------------------ the ranking
// ranking/.
constexpr int kRankingRows = 10;
constexpr int kRankingFieldBytes = 40;  // zero-terminated, so 39 bytes of text
struct RankingEntry {
  std::int32_t score;
  std::int32_t mode;
  char name[kRankingFieldBytes];
  char date[kRankingFieldBytes];
};
struct RankingTableFields {
  std::int32_t count;
  RankingEntry rows[kRankingRows];  // rows[0] is row 1
};
extern RankingTableFields RankingTable;      // count 0
extern char ResultDate[kRankingFieldBytes];  // local date of the result, "%Y/%m/%d"; ""
extern std::int32_t RankingPlace;            // row 1..10 of the result not yet saved; 0

// ------------------------------------------------------------ the sound
// sound/: the binding to the sound kit, from window creation to destruction.
struct SoundBinding {
  EzsFunctions table{};
  void* library = nullptr;
  bool bound = false;
};
extern SoundBinding SoundService;  // unbound

// ------------------------------------------------------------ the game's text
// game/sjis.cpp: each literal's CP932 bytes, keyed by the literal's address.
// Never cleared: the constant texts hold its pointers for the program's life.
extern std::map<const char*, std::string> SjisLiterals;

// Puts back what one game leaves in RoundState (the line, the part, the
// written count and both flags), as the title screen returns after the
// ranking and at window creation. The mode, the clock and the part statuses
// stay: choosing a mode sets them again.
void ResetRound();
// Puts every variable above that a run changes back as the program starts
// with it, for another fresh run in the same process (the tests, the scene
// pictures). Only while no window exists: what lives with the window (fonts,
// pictures, sound) is released by its destruction.
void ResetProgramState();
