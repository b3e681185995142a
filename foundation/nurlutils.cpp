/*
 * Encodes texts for URLs and form posts and hands web pages to a browser. The encoding rests on
 * one table built at compile time, in which ASCII letters and digits alone pass. Both ways of
 * reaching a page put the URL through IsWebPageURL before they touch the shell, the registry or
 * COM. The item form of URLNavigateByPOST builds a body text and passes it to the body form, which
 * converts it to UTF-8 and navigates. Encoded values travel as new[] buffers that the receiver
 * releases.
 */
#include "foundation/nurlutils.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winshell.h"

namespace {

// The character classes of URL texts, one mask per byte value: letters and digits are the
// classes that pass unencoded.
constexpr uint32_t kURLDigit = 0x10;
constexpr uint32_t kURLLetter = 0x200;
constexpr uint32_t kURLSafe = kURLDigit | kURLLetter;

// The ranges are compared as plain character codes, so the result does not depend on a locale.
// Bytes from 0x80 up keep the mask 0 and are therefore encoded.
constexpr std::array<uint32_t, 256> MakeURLClasses()
{
    std::array<uint32_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            classes[c] = kURLLetter;
        } else if (c >= '0' && c <= '9') {
            classes[c] = kURLDigit;
        }
    }
    return classes;
}
constexpr std::array<uint32_t, 256> kURLClasses = MakeURLClasses();

const char kHexDigits[] = "0123456789ABCDEF";

const char kPostHeader[] = "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\npragma: no-cache\r\n";

// The cast keeps the index within 0 to 255: where char is signed, the byte 0xE9 would otherwise be
// -23 and read in front of the table.
int IsURLSafeChar(char byte, unsigned mask)
{
    return (kURLClasses[static_cast<unsigned char>(byte)] & mask) != 0;
}

// The high four bits come first: 0x2F is written as "%2F".
void AppendPercentByte(std::string& out, unsigned char byte)
{
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// A copy of the text in a new[] buffer; null when memory runs out.
char* NewText(std::string_view text)
{
    char* copy = KivNewArray<char>(text.size() + 1);
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Counts first so that the buffer fits exactly: an encoded byte takes three places instead of one,
// hence two more for each. "a b" has length 3 and one such byte, so 3 + 2 + 1 = 6 bytes hold
// "a%20b" and its NUL. The text must not be null, and the caller releases the result with
// delete[].
char* PercentEncode(const char* text)
{
    const size_t length = std::strlen(text);
    size_t unsafe = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        unsafe += !IsURLSafeChar(*at, kURLSafe);
    }
    char* encoded = KivNewArray<char>(length + 2 * unsafe + 1);
    if (encoded == nullptr) {
        return nullptr;
    }
    char* out = encoded;
    for (const char* at = text; *at != '\0'; ++at) {
        if (IsURLSafeChar(*at, kURLSafe)) {
            *out++ = *at;
        } else {
            const auto byte = static_cast<unsigned char>(*at);
            *out++ = '%';
            *out++ = kHexDigits[byte >> 4];
            *out++ = kHexDigits[byte & 0x0F];
        }
    }
    *out = '\0';
    return encoded;
}

// The converted string is a temporary that lives until the end of the full expression, long enough
// for PercentEncode to read it. A null text gives null, the same result as exhausted memory.
char* EncodeUTF8URLValue(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    return PercentEncode(CGNString(text).ConvertToUTF8());
}

// An "http" or "https" URL with a host, without control characters: what a browser should be
// asked to open. Other schemes, paths and programs are refused.
bool IsWebPageURL(const char* url)
{
    if (url == nullptr) {
        return false;
    }
    const std::string_view text(url);
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) {
        return false;
    }
    const CGNString scheme(std::string(text.substr(0, schemeEnd)));
    if (!scheme.IsEqualNoCase("http") && !scheme.IsEqualNoCase("https")) {
        return false;
    }
    const std::string_view rest = text.substr(schemeEnd + 3);
    return !rest.empty() && std::string_view("/\\?#").find(rest.front()) == std::string_view::npos;
}

// ShellExecuteA returns a plain number in the guise of an HINSTANCE; this gives our own codes and
// those of WinExec the same form.
HINSTANCE ShellResult(intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

// The program of the command that opens ".htm" files, as its command line writes it (quoted
// when it was); empty when none is registered.
std::string FindRegisteredBrowser()
{
    std::string name = ".htm";
    // Each pass looks for a "shell" subkey, else moves on to the class named by the key's default
    // value, as from ".htm" to "htmlfile". The limit of five ends the walk when classes point at
    // each other; the open after the loop then fails and the result is empty.
    for (int step = 0; step < 5; ++step) {
        HKEY shell = nullptr;
        if (RegOpenKeyA(HKEY_CLASSES_ROOT, (name + "\\shell").c_str(), &shell) == ERROR_SUCCESS) {
            RegCloseKey(shell);
            break;
        }
        // The extension's key points to its class.
        char next[MAX_PATH] = "";
        LONG size = sizeof next;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, name.c_str(), next, &size) != ERROR_SUCCESS || next[0] == '\0') {
            return {};
        }
        name = next;
    }
    HKEY shell = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, (name + "\\shell").c_str(), &shell) != ERROR_SUCCESS) {
        return {};
    }
    char command[MAX_PATH] = "";
    LONG size = sizeof command;
    const LONG read = RegQueryValueA(shell, "open\\command", command, &size);
    // Closed before the result is looked at, so that both outcomes release the key.
    RegCloseKey(shell);
    if (read != ERROR_SUCCESS) {
        return {};
    }
    const std::string line = command;
    // The quotes stay on, so that a path with blanks remains one word in the command line that
    // NGotoURL builds. Without a closing quote the whole line is taken.
    if (!line.empty() && line.front() == '"') {
        const size_t close = line.find('"', 1);
        return close == std::string::npos ? line : line.substr(0, close + 1);
    }
    return line.substr(0, line.find_first_of(" %"));
}

// The text as one argument of a command line: in double quotes, with the backslashes before a
// quote and at the end doubled and each quote escaped, so that it splits back into the text.
std::string QuoteArgument(std::string_view text)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        // Backslashes are only counted here, since how many to write depends on what follows.
        // Before a quote a run of n becomes 2n + 1, so a\"b is written as "a\\\"b"; before another
        // character it keeps its length.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

BSTR NewBSTR(const char* text)
{
    // The length -1 makes the count include the NUL, which SysAllocString needs to find the end.
    // The caller releases the result with SysFreeString.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return nullptr;
    }
    std::vector<WCHAR> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return SysAllocString(wide.data());
}

HRESULT MakePostData(const char* body, VARIANT* postData)
{
    CGNString text(body);
    text += "&enc=UTF-8";
    const CGNString bytes = text.ConvertToUTF8();
    // The array holds the bytes without a terminating NUL, so none is posted. On success postData
    // owns the array; when it cannot be created postData is left untouched, so the caller must
    // have initialised it.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.GetLength()));
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, bytes.CStr(), static_cast<size_t>(bytes.GetLength()));
    SafeArrayUnaccessData(array);
    VariantInit(postData);
    postData->vt = VT_ARRAY | VT_UI1;
    postData->parray = array;
    return S_OK;
}

} // namespace

int NEncodeURL(CString* text, int encode)
{
    if (text == nullptr || text->IsEmpty()) {
        return 0;
    }
    std::string out;
    out.reserve(3 * static_cast<size_t>(text->GetLength()) + 1);
    int changed = 0;
    for (const char c : text->str()) {
        // A '%' is encoded like other bytes, so a second call changes the text again: "a b"
        // becomes "a%20b" and then "a%2520b".
        if (IsURLSafeChar(c, kURLSafe) || c == '/') {
            out += c;
            continue;
        }
        changed = 1;
        if (encode) {
            AppendPercentByte(out, static_cast<unsigned char>(c));
        } else {
            out += 'x';
        }
    }
    *text = CString(std::move(out));
    return changed;
}

HINSTANCE NGotoURL(CString& url, int showCommand)
{
    if (!IsWebPageURL(url)) {
        return ShellResult(SE_ERR_ACCESSDENIED);
    }
    HINSTANCE opened = ShellExecuteA(nullptr, "open", url, nullptr, nullptr, showCommand);
    if (reinterpret_cast<intptr_t>(opened) > 32) {
        return opened;
    }
    const std::string program = FindRegisteredBrowser();
    // With no program to start, the shell's own error code is the more useful answer.
    if (program.empty()) {
        return opened;
    }
    const std::string line = program + " " + QuoteArgument(url.str());
    return ShellResult(WinExec(line.c_str(), static_cast<UINT>(showCommand)));
}

char* EncodeDvURLParameterValue(const char* value)
{
    if (value == nullptr || *value == '\0') {
        return NewText("");
    }
    std::string text = value;
    // A lone quote is both first and last character; the size test makes it empty, where size() -
    // 2 would wrap around.
    if (text.front() == '"' && text.back() == '"') {
        text = text.size() > 1 ? text.substr(1, text.size() - 2) : std::string();
    }
    CGNString unescaped(std::move(text));
    // Undone first so that they are not encoded twice: "a%3Db" becomes "a=b" and then "a%3Db"
    // again, not "a%253Db".
    unescaped.Replace("%3D", "=");
    unescaped.Replace("%2C", ",");
    return EncodeUTF8URLValue(unescaped);
}

LONG URLNavigateByPOST(const char* url, const CGNStringList& items, IWebBrowserApp* browser, ULONG CH, int encodeAll)
{
    std::string body;
    const int count = items.GetCount();
    for (int index = 0; index < count; ++index) {
        const CGNString* item = items.GetItem(index);
        const char* text = item != nullptr ? item->CStr() : "";
        const char* equals = std::strchr(text, '=');
        if (equals == nullptr) {
            continue;
        }
        // The name keeps its '=', so the comparison below is with "pwd=" and the body needs no '='
        // of its own. The name itself goes in unencoded.
        const std::string name(text, static_cast<size_t>(equals + 1 - text));
        char* value = encodeAll == 1 || name == "pwd=" ? EncodeDvURLParameterValue(equals + 1)
                                                        : EncodeUTF8URLValue(equals + 1);
        if (value == nullptr) {
            return E_OUTOFMEMORY;
        }
        body += name;
        body += value;
        delete[] value;
        if (index != count - 1) {
            body += '&';
        }
    }
    if (CH != 0) {
        // Written as a signed number: 0xFFFFFFFF appears as -1.
        body += "&CH=" + std::to_string(static_cast<int32_t>(CH));
    }
    return URLNavigateByPOST(url, body.c_str(), browser);
}

LONG URLNavigateByPOST(const char* url, const char* body, IWebBrowserApp* browser)
{
    if (!IsWebPageURL(url)) {
        return E_INVALIDARG;
    }
    // Either branch leaves this function holding one reference of its own, which the single
    // Release at the end gives back; a caller's browser keeps the caller's reference.
    if (browser != nullptr) {
        browser->AddRef();
    } else {
        const HRESULT created = CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_SERVER, IID_IWebBrowserApp,
                                                 reinterpret_cast<void**>(&browser));
        if (FAILED(created)) {
            return created;
        }
    }
    BSTR target = NewBSTR(url);
    BSTR headers = NewBSTR(kPostHeader);
    VARIANT postData;
    // Makes the VariantClear below valid even when MakePostData fails or is not reached.
    VariantInit(&postData);
    HRESULT result = target == nullptr || headers == nullptr ? E_OUTOFMEMORY
                                                             : MakePostData(body != nullptr ? body : "", &postData);
    if (SUCCEEDED(result)) {
        VARIANT flags;
        VARIANT frame;
        VARIANT headerValue;
        VariantInit(&flags);
        VariantInit(&frame);
        VariantInit(&headerValue);
        headerValue.vt = VT_BSTR;
        // Only borrowed: headerValue is not cleared, because SysFreeString below releases the
        // string and a second release would be an error.
        headerValue.bstrVal = headers;
        result = browser->Navigate(target, &flags, &frame, &postData, &headerValue);
        browser->put_Visible(VARIANT_TRUE);
    }
    VariantClear(&postData);
    SysFreeString(target);
    SysFreeString(headers);
    browser->Release();
    return result;
}
