// The one way the game spells a CP932 literal: written in UTF-8 in the
// source, Sjis("ランキング") gives its CP932 bytes. Each literal is converted
// once and kept for the program's life; pass literals only (the cache is
// keyed by their address).
#pragma once

const char* Sjis(const char* utf8Literal);
