// The ranking: the ten best results, their file, the ranking screen and the
// name entry on it.
//
// ranking.dat, in the player's folder (plat::PlayerFilePath)
// ----------------------------------------------------------
// That is the working directory, where the Linux launcher has put the
// player in a folder of their own; the Windows program chooses its own
// folder, or the player's application data where it may not write there.
// No header, no count, no line breaks, no end mark: the table's rows, row 1
// first, each as the plain text "%d,%d,%s,%s," (score, mode, name, date),
// one directly after the other. Every byte b of that text is stored as
// (b + kRankingScramble) mod 256; there is no key, state or position in it.
// Files are opened in binary, and bytes are never handled as C strings while
// scrambled: the byte that scrambles to 0 (0xA6, half-width katakana "ｦ")
// round-trips like any other.
//
// Reading is lenient: at most the first kRankingTextMax bytes are read, runs
// of commas separate fields, commas at either end give no field, fields are
// taken four at a time, numbers are read as atoi would (saturating at the
// int32 limits), a name or date longer than 39 bytes is cut at a character
// boundary, records after the tenth replace row 10, the last comma may be
// missing. A file that ends inside a record, or that is there but cannot be
// read (no right to it, not a regular file), is unreadable: the player is
// told and the table starts empty. Only the first kRankingTextMax bytes of a
// regular file are ever read; a pipe or a device is never waited on.
//
// Saving never loses a table silently and never replaces a file whose bytes
// this process has neither read as a table nor copied whole aside first, to
// kRankingBackupName or the next free name after it (.2, .3 ...; no copy is
// ever overwritten; the load copies an unreadable file at once and its box
// says where). Every save and load of every copy of the game takes the lock
// on the file (see plat::LockFile), waiting at most a second and a half; a
// save that gets no lock writes nothing. Under the lock the save reads the
// file again and enters the placed result into the table found there, so a
// result another copy saved meanwhile is kept, and that table becomes the
// one shown. The bytes go to a temporary file of each save's own, with the
// old file's owner, group and mode, flushed and renamed over the file, the
// folder flushed after; where the folder allows no new file or no rename
// (a sticky shared folder, a folder without the write right) or the owner
// cannot be kept, the file is rewritten in place,
// padded with kRankingFiller between its steps so that a crash at any point
// leaves the old table or the new one readable. A symbolic link is followed
// only when it and its target are the player's own: its target is updated,
// the link kept; another user's link is neither read nor written through,
// and the load's and the save's boxes say so. A file larger than any copy
// the game keeps is neither read nor replaced: the boxes give its path and
// size and ask the player to move it. Whatever cannot be saved ends in the
// Retry/Cancel box. The writer never
// produces more than kRankingTextMax bytes: should a table read from a
// foreign file not fit, rows are dropped from the bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/state.h"
#include "platform/platform.h"

constexpr std::size_t kRankingFieldText = kRankingFieldBytes - 1;
constexpr int kRankingTextMax = 999;  // bytes of a file that are read
constexpr unsigned char kRankingScramble = 0x5A;
// A byte the reader skips: a stored comma. A file rewritten in place is
// padded with it between the steps of the rewrite.
constexpr unsigned char kRankingFiller = static_cast<unsigned char>(',' + kRankingScramble);

constexpr const char* kRankingFileName = "ranking.dat";
constexpr const char* kRankingBackupName = "ranking.dat.bad";

// ------------------------------------------------------------ table and file
void LoadRanking(plat::Window* owner);
// Places a result: returns its row 1..10, or 0 when it does not place.
int InsertResult(int score, int mode);
// Stores a typed name (CP932): empty becomes " ", a comma becomes "，", a
// lead byte without a valid second byte is dropped, and the text is cut at
// 39 bytes without splitting a double-byte character.
void SetEntryName(int place, const char* text);
// Writes the table; a result placed since the last load is entered into the
// table the file holds by then, which becomes RankingTable.
void SaveRanking(plat::Window* owner);

// The codec, free of the disk (the loader and the writer use these).
enum class RankingParse { kOk, kCutShort };
// Plain (unscrambled) text of len bytes into out; out is cleared first, and
// on kCutShort its count is 0.
RankingParse ParseRankingText(const unsigned char* text, std::size_t len, RankingTableFields& out);
// File bytes as stored: cut to kRankingTextMax, unscrambled, parsed.
RankingParse DecodeRankingFile(const unsigned char* data, std::size_t size,
                               RankingTableFields& out);
// The scrambled bytes of the file for rows 1..count (at most kRankingTextMax).
std::string EncodeRankingFile(const RankingTableFields& table);
// Length of the longest prefix of text[0..len) within maxBytes that ends on a
// CP932 character boundary.
std::size_t Cp932CutLength(const unsigned char* text, std::size_t len, std::size_t maxBytes);

// ------------------------------------------------------------ screen
// Loads the table, places the result when insertFlag is set (the round's
// written count in the given mode), draws the screen and invalidates the
// window. Returns the place, 0 when only showing or not placed.
int ShowRanking(plat::Surface* bb, plat::Window* w, bool insertFlag, int mode);
void DrawRankingScreen(plat::Surface* bb);
// Entry from the closing scene (the caller has stopped the stream): the
// ranking music, the result placed unless the round was quit; returns the
// focused NameBox on the new row, or null.
plat::InputBox* EnterRanking(plat::Window* w, plat::Surface* bb, int mode);
// After Enter in the NameBox, which the scene controller has already removed:
// the name is stored, its cell redrawn, and the file saved.
void ConfirmRankingName(plat::Surface* bb, plat::Window* w, int place, const char* inputText);
