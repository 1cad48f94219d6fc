/* The floor for the Windows program's figures under Wine: a bare Win32
 * window of the game's client size (948 x 750, its whole factor 2) and
 * window style that paints a 32-bit frame with StretchDIBits, as the game
 * presents its frames, and nothing else. Its first frame is white; each
 * Return paints the whole window a new colour, red and blue by turns. */
#include <windows.h>

enum { kW = 474, kH = 375, kScale = 2 };
static DWORD pixels[kW * kH];

static void Fill(DWORD rgb) {
  for (int i = 0; i < kW * kH; ++i) pixels[i] = rgb;
}

static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  static int red = 1;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      BITMAPINFO bi = {0};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = kW;
      bi.bmiHeader.biHeight = -kH;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, 0, 0, kW * kScale, kH * kScale, 0, 0, kW, kH, pixels, &bi, DIB_RGB_COLORS,
                    SRCCOPY);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        Fill(red ? 0xFF0000 : 0x0000FF); /* 0x00RRGGBB in a 32-bit DIB */
        red = !red;
        InvalidateRect(w, NULL, FALSE);
        UpdateWindow(w);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
  (void)prev;
  (void)cmd;
  Fill(0xFFFFFF);
  WNDCLASSW wc = {0};
  wc.lpfnWndProc = Proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.lpszClassName = L"bare";
  if (!RegisterClassW(&wc)) return 0;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r = {0, 0, kW * kScale, kH * kScale};
  AdjustWindowRect(&r, style, FALSE);
  HWND w = CreateWindowExW(0, L"bare", L"bare", style, CW_USEDEFAULT, CW_USEDEFAULT,
                           r.right - r.left, r.bottom - r.top, NULL, NULL, inst, NULL);
  if (!w) return 0;
  ShowWindow(w, show);
  UpdateWindow(w);
  MSG m;
  while (GetMessageW(&m, NULL, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return (int)m.wParam;
}
