// The recording kit: a stand-in for the sound kit that plays nothing and
// writes every call into a log, one line per call: the operation's name
// without "EZS_", then its arguments separated by single spaces, integers in
// decimal and file names as given ("OpenStream hannya3.wav 1000",
// "Play 5 1", "Init 44100 16 2 6"; Init's window argument is not logged).
// An OpenStream while a stream is open is refused as the real kit refuses
// it, and logged as "REFUSED OpenStream <file> <ms>" instead.
//
// It models just enough of the kit for its answers to be believable: Init,
// Release, the open stream and the master volume. Operations before Init
// return 0.
//
// Tests load it through the game's own loading (it is built as
// <build>/recorder/libezsound.so) and reach these extra exports with
// dlsym on the same handle.
#pragma once

extern "C" {

// The log so far, lines ending in '\n'. Valid until the next call into the kit.
using EzsrecLogProc = const char* (*)();
// Empties the log; the modelled state stays.
using EzsrecClearProc = void (*)();
// Back to the freshly loaded state: empty log, no failures, not initialised,
// no stream, master volume 0.
using EzsrecResetProc = void (*)();
// From now on the named operation ("Init", "SetGlobalFocus", "OpenStream",
// ...) returns 0 and changes nothing (it is still logged). Null or "" clears
// every injected failure.
using EzsrecFailProc = void (*)(const char* op);
// The master volume GetDSoundVol reports before anyone sets it.
using EzsrecSetMasterVolumeProc = void (*)(int centibels);

}  // extern "C"
