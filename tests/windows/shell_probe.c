/* What the Windows shell makes of the installer's registrations, asked of the shell itself (the
 * installer test runs this under wine):
 *
 *   shell_probe verb CLASS_KEY VERB FILE FOLDER
 *       runs VERB of the class HKCU\CLASS_KEY on FILE from FOLDER, as Explorer does when a file's
 *       context menu or "Open with" is used: the shell reads the verb's command and puts the file
 *       in for %1. The class key is given by handle: wine's HKEY_CLASSES_ROOT does not show the
 *       user's own classes, Windows' does. Exit status 0 once the program has started.
 *   shell_probe shortcut LINK.lnk OUT.txt
 *       writes the shortcut's target, arguments, working folder and icon, one "name=value" line
 *       each in UTF-8, to OUT.txt (a Windows program's standard output is lost under wine).
 */
#define COBJMACROS
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>

static int run_verb(const wchar_t* class_key, const wchar_t* verb, const wchar_t* file,
                    const wchar_t* folder)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, class_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 3;
    SHELLEXECUTEINFOW info = {0};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_CLASSKEY | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hkeyClass = key;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpDirectory = folder;
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&info);
    RegCloseKey(key);
    return started ? 0 : 4;
}

static void put(FILE* out, const char* name, const wchar_t* value)
{
    char text[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, NULL, NULL) == 0)
        text[0] = '\0';
    fprintf(out, "%s=%s\n", name, text);
}

static int read_shortcut(const wchar_t* link, const wchar_t* out_name)
{
    if (FAILED(CoInitialize(NULL)))
        return 3;
    IShellLinkW* shortcut = NULL;
    IPersistFile* file = NULL;
    if (FAILED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW,
                                (void**)&shortcut))
        || FAILED(IShellLinkW_QueryInterface(shortcut, &IID_IPersistFile, (void**)&file))
        || FAILED(IPersistFile_Load(file, link, STGM_READ)))
        return 4;
    wchar_t target[MAX_PATH] = L"", arguments[MAX_PATH] = L"", folder[MAX_PATH] = L"";
    wchar_t icon[MAX_PATH] = L"", icon_line[MAX_PATH + 16];
    int icon_index = 0;
    IShellLinkW_GetPath(shortcut, target, MAX_PATH, NULL, SLGP_RAWPATH);
    IShellLinkW_GetArguments(shortcut, arguments, MAX_PATH);
    IShellLinkW_GetWorkingDirectory(shortcut, folder, MAX_PATH);
    IShellLinkW_GetIconLocation(shortcut, icon, MAX_PATH, &icon_index);
    swprintf(icon_line, MAX_PATH + 16, L"%ls,%d", icon, icon_index);
    FILE* out = _wfopen(out_name, L"wb");
    if (out == NULL)
        return 5;
    put(out, "target", target);
    put(out, "arguments", arguments);
    put(out, "folder", folder);
    put(out, "icon", icon_line);
    fclose(out);
    IPersistFile_Release(file);
    IShellLinkW_Release(shortcut);
    CoUninitialize();
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 6 && wcscmp(argv[1], L"verb") == 0)
        return run_verb(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && wcscmp(argv[1], L"shortcut") == 0)
        return read_shortcut(argv[2], argv[3]);
    fputs("usage: shell_probe verb CLASS_KEY VERB FILE FOLDER | shortcut LINK.lnk OUT.txt\n", stderr);
    return 2;
}
