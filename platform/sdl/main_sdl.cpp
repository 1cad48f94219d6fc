// Program entry of the desktop build.
#include "shell/shell.h"

int main() { return SumibaraMain(); }
