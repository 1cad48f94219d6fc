// Game texts are written in UTF-8 in the sources and used as CP932. Sjis()
// converts a literal once and keeps the result for the program's life.
#pragma once

const char* Sjis(const char* utf8Literal);
