// Folder routines of the library and its hosts: checking, creating, copying and normalising
// folders on the local machine, and reading a hexadecimal number. Paths are POSIX paths in which
// "\" is a separator too; what a routine hands back uses "/". Each runs on the caller's thread,
// keeps no state and traces its entry and exit (source "NUtils"); nonzero is success or yes.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/wintypes.h"

class CWnd;

// Whether every item of the list, the items cut at the separator and trimmed (empty ones
// skipped), exists (NIsValidDirectory) or may be read. The first item that fails goes into
// firstInvalid, which is emptied first.
[[nodiscard]] int NValidatePaths(CString paths, CString& firstInvalid, char separator);

// 1 when the path exists; otherwise asks (string 3055, Yes or No) whether to create the folder and
// creates it on Yes, telling of a failure (string 3056). The parent is not used: the boxes belong
// to the application.
int NValidatePathWithCreate(CString path, CWnd* parent);

// Whether anything, a folder or a file, exists at the path.
[[nodiscard]] int NIsValidDirectory(CString path);

// Whether the folder (or file) at the path may be written: it opens for writing, or it is in use
// and the run-time's access test allows reading and writing. A path that does not exist, or that
// fails to open for any other reason, may not be written.
[[nodiscard]] int NIsAccessDirectory(CString path);

// The path in the letter case of the entries found on disk, separated by "/": each component is
// looked up from the root (or from the current folder for a relative path), taking an entry of
// exactly that name, else the one entry whose name differs only in case. From the first component
// not found, or holding a wildcard ('*', '?'), the rest stays as typed. A final separator is not
// kept; the root alone gives "/".
CString NGetDiskCaseOfDirectory(CString path);

// Creates every missing level of the path from the root down, each with the security attributes
// (a relative path in one step, without its parents). 1 when a folder exists there at the end: an
// existing file at the path gives 0, as does a path of MAX_PATH bytes or more.
int NCreateDirectory(CString path, SECURITY_ATTRIBUTES* security);

// Copies the files of the source folder (and, with the recursive flag, its folders) into the
// destination, creating it when missing; existing files are not replaced (a failure). The
// destination is never copied into itself, however either path is spelled: the source's entry
// that is the destination is skipped, and copying a folder onto itself fails. A folder reached
// again below itself (through a link) is not copied (a failure). Every other entry is copied
// even after a failure; 1 when all were.
int NCopyDirectory(const CString& destination, const CString& source, int recursive);

// The number at the start of the text, blanks around it ignored; an empty text is 0. After "0x"
// or "0X": hexadecimal digits up to the first other character, as an unsigned 32-bit value of
// their last 8 digits returned as int ("0x" alone is 0). Otherwise an optional '+' or '-' and
// decimal digits up to the first other character ("1F" is 1, "x12" is 0), held at the 32-bit
// bounds when it lies beyond them.
[[nodiscard]] int NHexToInt(CString text);
