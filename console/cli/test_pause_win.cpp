#include "console/cli/test_pause.h"

#include "console/files/wide_path.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace quarnel {

// No stop signal here: the tool makes "<point>.paused" in its current folder and waits until the
// test has removed it.
void test_pause(const char *point)
{
    const char *wanted = std::getenv("QUARNEL_TEST_PAUSE");
    if (!wanted || std::strcmp(wanted, point) != 0)
        return;
    const std::wstring marker = wide_path(std::string(point) + ".paused");
    const HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(h);
    while (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES)
        Sleep(10);
}

} // namespace quarnel
