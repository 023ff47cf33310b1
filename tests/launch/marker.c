/* The program the launch suite's shortcuts lead to: it writes "<its own path>.ran" and ends, so
 * that the suite sees which shortcuts Wine's shell really started. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
{
    WCHAR path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    (void)instance, (void)previous, (void)line, (void)show;
    if (n == 0 || n >= MAX_PATH)
        return 1;
    lstrcpyW(path + n, L".ran");
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(h);
    return 0;
}
