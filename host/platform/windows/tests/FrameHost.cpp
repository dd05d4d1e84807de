#include <windows.h>

// Stands in for the frame host of store applications: a plain top-level
// window under that executable name and with no version resource, which the
// test program fills with a child window of its own process.
LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

int main() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = frameProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ZelvoTestFrame";
  RegisterClassW(&windowClass);
  HWND frame = CreateWindowExW(0, windowClass.lpszClassName, L"Hosted store app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                               100, 400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (frame == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
