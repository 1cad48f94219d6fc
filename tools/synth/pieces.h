// The twelve sounds of the game, each rendered into a canvas ready to write.
#pragma once

#include "tools/synth/dsp.h"

namespace synth {

// Effects, each under three seconds.
Canvas RightChime();    // a line typed right
Canvas WrongChord();    // a line typed wrong
Canvas FateMotif();     // the aftermath picture
Canvas Gunshot();       // each introduction screen
Canvas HoursBell();     // the hours-later scene
Canvas DrumRollLoop();  // the finale's drum roll, played looping

// Streamed tracks, each a seamless loop.
Canvas TitleTrack();      // temple bell and biwa
Canvas RoundTrack();      // chanting and the wooden fish
Canvas AftermathTrack();  // sombre bell and drone
Canvas FinaleTrack();     // the swan theme, grand
Canvas ClosingTrack();    // a warm close
Canvas RankingTrack();    // koto over pads

}  // namespace synth
