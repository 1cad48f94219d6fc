// Program entry of the browser build: the page has loaded the module, the
// files (font, sounds) are in its file system, and the loop runs until the
// game quits.
#include "shell/shell.h"

int main() { return SumibaraMain(); }
