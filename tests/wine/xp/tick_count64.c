/* A program as the Windows build was before it kept to XP: it imports
   GetTickCount64, which XP's KERNEL32 lacks. */
#include <windows.h>

int main(void) { return (int)(GetTickCount64() & 1); }
