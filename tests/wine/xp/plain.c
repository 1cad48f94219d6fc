/* A program that XP loads: GetTickCount is in every KERNEL32. Linked with a
   header that asks for Vista, and without, by the tests. */
#include <windows.h>

int main(void) { return (int)(GetTickCount() & 1); }
