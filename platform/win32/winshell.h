// Opening URLs and files, and starting programs. Both go through the launcher, which starts a
// program from an argument list; no text is ever handed to a shell. The default launcher starts
// the program found on PATH and does not wait for it; tests replace it to see what was asked.
#pragma once

#include "platform/win32/wintypes.h"

#include <functional>
#include <string>
#include <vector>

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Starts argv[0] with the arguments; true when it was started.
using ShellLauncher = std::function<bool(const std::vector<std::string>& argv)>;
// Installs a launcher (an empty one puts the default back) and returns the one it replaces.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// The "open" verb (or none) opens the file or URL with the desktop's opener: the launcher is asked
// for {"xdg-open", file}. Parameters and other verbs are not supported (SE_ERR_NOASSOC). The
// result is above 32 on success; SE_ERR_NOASSOC when the opener could not be started.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);
// Splits the command line into arguments as the Windows command line is split (blanks separate,
// double quotes group, backslashes escape quotes) and hands them to the launcher. Returns above
// 31 on success, ERROR_FILE_NOT_FOUND when the program could not be started, 0 for an empty line.
UINT WinExec(LPCSTR commandLine, UINT showCommand);

inline constexpr auto& ShellExecute = ShellExecuteA;
