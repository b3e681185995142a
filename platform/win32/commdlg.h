// The file-open common dialog in the old (non-explorer) style: a modal dialog made from the
// built-in template 1536, or from the caller's own template, that browses folders of the file
// system and returns the chosen path. A hook procedure sees the dialog's messages first and
// decides on the file name chosen (FILEOKSTRING). Folders are shown as the file system names
// them; the dialog joins a folder and a file name with "\" (the file calls accept both).
#pragma once
#include "platform/win32/winuser.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;       // the module of lpTemplateName
    LPCSTR lpstrFilter;        // pairs of texts, each ended by NUL, the list by a second NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;        // 1-based
    LPSTR lpstrFile;           // in: the initial file name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;      // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;         // null: "Open"
    DWORD Flags;
    WORD nFileOffset;          // out: where the name starts in lpstrFile
    WORD nFileExtension;       // out: where the extension starts, 0 for none
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The message a hook gets (lParam: the OPENFILENAMEA) when a file name is chosen; a nonzero
// answer keeps the dialog open.
constexpr const char* FILEOKSTRINGA = "commdlg_FileNameOK";

// The template and control ids of the old-style open dialog.
constexpr uint32_t FILEOPENORD = 1536;
constexpr int chx1 = 0x0410;   // read only
constexpr int psh14 = 0x040D;  // network
constexpr int pshHelp = 0x040E;
constexpr int stc1 = 0x0440;   // the current folder
constexpr int stc2 = 0x0441;   // "List files of type"
constexpr int stc3 = 0x0442;   // "File name"
constexpr int stc4 = 0x0443;   // "Drives"
constexpr int lst1 = 0x0460;   // the files of the folder
constexpr int lst2 = 0x0461;   // the folders: the path down to the current one, then its subfolders
constexpr int cmb1 = 0x0470;   // file types
constexpr int cmb2 = 0x0471;   // drives: the one root
constexpr int edt1 = 0x0480;   // the file name

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Runs the dialog; TRUE when a file name was chosen and accepted, FALSE when cancelled (error
// 0) or failed (CommDlgExtendedError tells why). OFN_EXPLORER is not supported: the dialog is
// always the old style. OFN_ENABLETEMPLATE takes lpTemplateName from hInstance's templates,
// which must hold the standard controls above. The initial folder is lpstrInitialDir, else
// the folder of lpstrFile when it names one, else the working folder; edt1 starts with
// lpstrFile when that names no folder. OK with edt1 naming a folder opens that folder;
// otherwise the folder, "\" and the name go to lpstrFile (FNERR_BUFFERTOOSMALL when they do
// not fit) and the hook is asked. A double click or Enter on lst2 opens the folder picked.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
// The error of the calling thread's last common dialog, 0 when it succeeded or was cancelled.
DWORD CommDlgExtendedError();

inline constexpr auto& GetOpenFileName = GetOpenFileNameA;
using OPENFILENAME = OPENFILENAMEA;
