// Program entry of the Windows build (a GUI program: no console).
#include "shell/shell.h"

int main() { return SumibaraMain(); }
