// The old-style file-open dialog: the folder lists and the file list come from the file system
// through FindFirstFile, so they match names as the file calls do.
#include "platform/win32/commdlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/dlgres.h"
#include "platform/win32/winfile.h"
#include "platform/win32/wndtable.h"

namespace {

// Runs a modal file picker and writes the result back into the caller's OPENFILENAMEA.
// GetOpenFileNameA checks the structure, picks a template and starts the dialog with a FileDialog
// on its own stack; FileDialogProc stores that pointer, lets Init fill the controls, then routes
// commands. OpenFolder rebuilds both lists whenever the folder changes, and OnOK either opens a
// folder or has Deliver write the path. The error code is per thread, cleared at the start of each
// call, so a cancelled dialog reads as 0.
thread_local DWORD t_error = 0;

// LBS_NOTIFY makes the lists report selection changes and double clicks, which FileDialogProc acts
// on. Only lst1 adds LBS_SORT, because lst2 has to keep its path-then-subfolders order.
constexpr DWORD kListStyle = WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS;
const DLGCONTROL kControls[] = {
    {"Static", "File &name:", stc3, WS_VISIBLE | SS_NOPREFIX, 0, 6, 6, 76, 9},
    {"Edit", "", edt1, WS_BORDER | WS_TABSTOP | WS_VISIBLE | ES_AUTOHSCROLL, 0, 6, 16, 90, 12},
    {"ListBox", "", lst1, kListStyle | LBS_SORT, 0, 6, 32, 90, 68},
    {"Static", "&Folders:", IDC_STATIC, WS_VISIBLE, 0, 110, 6, 96, 9},
    {"Static", "", stc1, WS_VISIBLE | SS_NOPREFIX, 0, 110, 18, 96, 9},
    {"ListBox", "", lst2, kListStyle, 0, 110, 32, 92, 68},
    {"Static", "List files of &type:", stc2, WS_VISIBLE, 0, 6, 104, 90, 9},
    {"ComboBox", "", cmb1, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 6, 114, 90, 36},
    {"Static", "Dri&ves:", stc4, WS_VISIBLE, 0, 110, 104, 92, 9},
    {"ComboBox", "", cmb2, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 110, 114, 92, 68},
    {"Button", "OK", IDOK, WS_TABSTOP | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 208, 6, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_TABSTOP | WS_VISIBLE, 0, 208, 24, 50, 14},
    {"Button", "&Help", pshHelp, WS_TABSTOP | WS_VISIBLE, 0, 208, 46, 50, 14},
    {"Button", "Net&work...", psh14, WS_TABSTOP | WS_VISIBLE, 0, 208, 114, 50, 14},
    {"Button", "&Read only", chx1, WS_TABSTOP | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 208, 68, 50, 12},
};
const DLGRESOURCE kOpenTemplate = {FILEOPENORD, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 0,
                                   0, 0, 264, 134, "Open", "MS Shell Dlg", 8, kControls,
                                   static_cast<uint32_t>(std::size(kControls)), nullptr};

struct FileDialog {
    OPENFILENAMEA* ofn;
    UINT fileOkMessage;
    std::string folder;                // absolute, as the file system names it
    // Rebuilt on each OpenFolder; an entry's item data is its index here, so the lookup does not
    // depend on the entry's position in the list.
    std::vector<std::string> folders;  // the folders of lst2's entries, by item data
    // Parallel to cmb1: the selected index is used directly, so that combo box must keep insertion
    // order.
    std::vector<std::string> patterns; // the file types' patterns, by cmb1 entry

    // Null unless the flag is set, even if lpfnHook holds a value; GetOpenFileNameA has already
    // refused the flag without a hook.
    LPOFNHOOKPROC Hook() const { return (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr; }
};

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The absolute, normal form of a path that may be relative to the folder, without a final '/'.
std::string Resolve(const std::string& folder, const std::string& path) {
    std::filesystem::path p(Slashed(path));
    // An absolute path ignores the folder, so a typed "/etc/x" leaves the current folder behind.
    if (p.is_relative()) p = std::filesystem::path(folder) / p;
    // Works on the text alone, without touching the disk: "../c.txt" in "/a/b" gives "/a/c.txt".
    // The size test in the loop below keeps the root "/" from becoming empty.
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a failed lookup
    // must be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names in the folder that match the pattern and are folders (or are not).
std::vector<std::string> Names(const std::string& folder, const std::string& pattern, bool wantFolders) {
    std::vector<std::string> names;
    // The folder must not be empty, since back() is read. The root already ends in "/" and gets no
    // second one.
    std::string search = folder + (folder.back() == '/' ? "" : "/") + pattern;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(search.c_str(), &data);
    // Nothing matched or the folder cannot be read: the result is empty and there is no handle to
    // close.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (isFolder == wantFolders && std::strcmp(data.cFileName, ".") && std::strcmp(data.cFileName, ".."))
            names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // lst2 does not sort by itself, so its subfolders appear in this order.
    std::sort(names.begin(), names.end());
    return names;
}

void FillFiles(HWND dialog, const FileDialog& d) {
    HWND list = GetDlgItem(dialog, lst1);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    LRESULT type = SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0);
    // Without a filter nothing is selected in cmb1 and the index is negative, so every file is
    // listed.
    std::string patterns = type >= 0 && static_cast<size_t>(type) < d.patterns.size() ? d.patterns[type] : "*";
    for (size_t start = 0; start <= patterns.size();) {
        // Takes one pattern between semicolons. For "*.c;*.h" the pieces are 0 to 3 and 4 to 7;
        // start then becomes 8, past the length of 7, and the loop ends.
        size_t end = std::min(patterns.find(';', start), patterns.size());
        // A file may match several patterns of one type, so a name already in the list is not
        // added again.
        for (const std::string& name : Names(d.folder, patterns.substr(start, end - start), false))
            if (SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) < 0)
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        start = end + 1;
    }
}

// Shows the folder: its path in stc1 (which a hook may watch), the folders down to it and its
// subfolders in lst2, its files in lst1.
void OpenFolder(HWND dialog, FileDialog& d, const std::string& folder) {
    d.folder = folder;
    // This destroys the stored paths, so the folder argument must not refer to an element of
    // d.folders.
    d.folders.clear();
    HWND list = GetDlgItem(dialog, lst2);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    auto add = [&](const std::string& text, const std::string& path) {
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(d.folders.size()));
        d.folders.push_back(path);
        return at;
    };
    std::filesystem::path path(folder);
    std::filesystem::path walked;
    LRESULT current = 0;
    // For "/home/u" this adds "/", "home" and "u" with the paths "/", "/home" and "/home/u";
    // current ends on the last one, the open folder, which is selected below.
    for (const auto& part : path) {
        walked /= part;
        if (part.empty()) continue;
        current = add(part.string(), walked.string());
    }
    for (const std::string& name : Names(folder, "*", true)) add(name, (path / name).string());
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    SetDlgItemTextA(dialog, stc1, folder.c_str());
    // Comes last because it reads d.folder and the type selected in cmb1.
    FillFiles(dialog, d);
}

void OpenPickedFolder(HWND dialog, FileDialog& d) {
    LRESULT at = SendDlgItemMessageA(dialog, lst2, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    auto index = static_cast<size_t>(SendDlgItemMessageA(dialog, lst2, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    // The temporary copy is needed because OpenFolder clears d.folders before it has finished with
    // its argument. A folder that has vanished since it was listed is ignored.
    if (index < d.folders.size() && IsFolder(d.folders[index])) OpenFolder(dialog, d, std::string(d.folders[index]));
}

void Init(HWND dialog, FileDialog& d) {
    OPENFILENAMEA& ofn = *d.ofn;
    if (ofn.lpstrTitle) SetWindowTextA(dialog, ofn.lpstrTitle);
    if (ofn.lpstrFilter) {
        // Steps through text and pattern pairs until an empty text. In "Text\0*.txt\0\0" the
        // pattern starts 5 characters after the text, and the next text 6 after that.
        for (const char* p = ofn.lpstrFilter; *p;) {
            const char* pattern = p + std::strlen(p) + 1;
            SendDlgItemMessageA(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
            d.patterns.emplace_back(pattern);
            // An empty pattern may be the list's closing NUL, so stepping over it could read past
            // the caller's string.
            if (!*pattern) break;
            p = pattern + std::strlen(pattern) + 1;
        }
        // nFilterIndex counts from 1; 0 or a value beyond the list selects the first type.
        WPARAM index = ofn.nFilterIndex > 0 && ofn.nFilterIndex <= d.patterns.size() ? ofn.nFilterIndex - 1 : 0;
        SendDlgItemMessageA(dialog, cmb1, CB_SETCURSEL, index, 0);
    }
    SendDlgItemMessageA(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/"));
    SendDlgItemMessageA(dialog, cmb2, CB_SETCURSEL, 0, 0);
    if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
    CheckDlgButton(dialog, chx1, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);

    std::string cwd = std::filesystem::current_path().string();
    std::string file = ofn.lpstrFile;
    std::string folder = ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? Resolve(cwd, ofn.lpstrInitialDir) : "";
    bool fileIsFolder = !file.empty() && IsFolder(Resolve(cwd, file));
    // Falls back in order: the initial directory, then lpstrFile if it names a folder, then the
    // working folder.
    if (!IsFolder(folder)) folder = fileIsFolder ? Resolve(cwd, file) : cwd;
    if (!fileIsFolder) SetDlgItemTextA(dialog, edt1, file.c_str());
    // The types must be in cmb1 and selected by now, as the file list is filtered by them.
    OpenFolder(dialog, d, folder);
}

// Puts the chosen path into the caller's buffers; false when it does not fit.
bool Deliver(FileDialog& d, const std::string& folder, std::string name) {
    OPENFILENAMEA& ofn = *d.ofn;
    size_t dot = name.rfind('.');
    // Any dot in the name counts as an extension, so "notes" with the default "txt" becomes
    // "notes.txt" while "notes.old" stays as it is.
    if (dot == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        name += '.';
        name += ofn.lpstrDefExt;
        dot = name.rfind('.');
    }
    std::string path = folder + (folder.back() == '/' ? "" : "\\");
    size_t nameAt = path.size();
    path += name;
    // The extra 1 is the closing NUL. The second limit exists because the offsets are handed back
    // as 16-bit WORDs.
    if (path.size() + 1 > ofn.nMaxFile || path.size() > 0xFFFF) {
        t_error = FNERR_BUFFERTOOSMALL;
        if (ofn.nMaxFile >= 2) {
            // On failure the first two bytes of lpstrFile carry the size needed, NUL included and
            // capped at 65535, instead of a path.
            auto needed = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    ofn.nFileOffset = static_cast<WORD>(nameAt);
    // For "/home/u\a.txt" the name starts at 8 and the extension at 10. Without a dot the offset
    // points at the closing NUL; a name ending in a dot gives 0.
    ofn.nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size()
                                           : dot + 1 == name.size()   ? 0
                                                                      : nameAt + dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // A title that is too long is cut, not refused: a buffer of 8 keeps 7 characters and the
        // NUL.
        size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, name.data(), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    return true;
}

void OnOK(HWND dialog, FileDialog& d) {
    // Enter triggers the default button without moving the focus, so IDOK with the focus on lst2
    // means that the selected folder should be opened.
    if (GetFocus() == GetDlgItem(dialog, lst2)) {
        OpenPickedFolder(dialog, d);
        return;
    }
    char text[MAX_PATH * 4] = "";
    GetDlgItemTextA(dialog, edt1, text, sizeof text);
    if (!*text) return;
    std::string path = Resolve(d.folder, text);
    if (IsFolder(path)) {
        OpenFolder(dialog, d, path);
        SetDlgItemTextA(dialog, edt1, "");
        return;
    }
    std::filesystem::path p(path);
    // Deliver has set t_error by the time it fails, so closing with FALSE is reported as an error,
    // not as a cancel.
    if (!Deliver(d, p.parent_path().string(), p.filename().string())) {
        EndDialog(dialog, FALSE);
        return;
    }
    // The hook is asked after Deliver so that it can read the finished path from the structure. If
    // it refuses, the dialog stays open with lpstrFile already overwritten.
    if (LPOFNHOOKPROC hook = d.Hook())
        if (hook(dialog, d.fileOkMessage, 0, reinterpret_cast<LPARAM>(d.ofn))) return;
    EndDialog(dialog, TRUE);
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* d = reinterpret_cast<FileDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Init(dialog, *d);
        LPOFNHOOKPROC hook = d->Hook();
        // The hook runs after Init, so it finds the controls filled, and gets the caller's
        // structure as lParam. Its answer becomes the dialog's answer on the initial focus.
        return hook ? static_cast<INT_PTR>(hook(dialog, message, wParam, reinterpret_cast<LPARAM>(d->ofn))) : TRUE;
    }
    auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages can arrive before WM_INITDIALOG has stored the pointer; they get the default
    // handling.
    if (!d) return FALSE;
    // A nonzero answer from the hook ends the handling here, even for OK and Cancel.
    if (LPOFNHOOKPROC hook = d->Hook())
        if (hook(dialog, message, wParam, lParam)) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDOK && code == BN_CLICKED) {
        OnOK(dialog, *d);
    } else if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dialog, FALSE);
    } else if (id == lst2 && code == LBN_DBLCLK) {
        OpenPickedFolder(dialog, *d);
    } else if (id == lst1 && code == LBN_SELCHANGE) {
        char name[MAX_PATH * 4] = "";
        LRESULT at = SendDlgItemMessageA(dialog, lst1, LB_GETCURSEL, 0, 0);
        // The length leaves out the NUL, so it must be strictly below the buffer size.
        if (at >= 0 && SendDlgItemMessageA(dialog, lst1, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) < LRESULT(sizeof name)) {
            SendDlgItemMessageA(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
            SetDlgItemTextA(dialog, edt1, name);
        }
    } else if (id == cmb1 && code == CBN_SELCHANGE) {
        FillFiles(dialog, *d);
    } else {
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    t_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        t_error = CDERR_NOHOOK;
        return FALSE;
    }
    const DLGRESOURCE* dialogTemplate = &kOpenTemplate;
    HINSTANCE instance = nullptr;
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        uint32_t id = wnd::ResourceIdOf(ofn->lpTemplateName);
        dialogTemplate = id ? FindDialogResource(ofn->hInstance, id) : nullptr;
        if (!dialogTemplate) {
            t_error = CDERR_FINDRESFAILURE;
            return FALSE;
        }
        instance = ofn->hInstance;
    }
    // Needs the check above: with nMaxFile 0 the index would wrap around.
    ofn->lpstrFile[ofn->nMaxFile - 1] = 0;  // an initial name that the caller did not end
    // The dialog is modal, so this local outlives every use of the pointer. Registering the same
    // string gives a hook the same message number to compare with.
    FileDialog d{ofn, RegisterWindowMessageA(FILEOKSTRINGA), {}, {}, {}};
    INT_PTR result = DialogBoxIndirectParamA(instance, dialogTemplate, ofn->hwndOwner, &FileDialogProc,
                                             reinterpret_cast<LPARAM>(&d));
    // -1 means that the dialog could not be created. A FALSE result keeps t_error as it stands: 0
    // after a cancel, or the code from Deliver.
    if (result == -1) t_error = CDERR_INITIALIZATION;
    return result == TRUE;
}

DWORD CommDlgExtendedError() { return t_error; }
