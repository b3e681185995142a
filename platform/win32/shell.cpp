/*
 * Starts other programs for the Win32 launch calls. ShellExecuteA hands a file to xdg-open and
 * WinExec splits its command line into arguments; both pass the argument list to Launch, which
 * uses the launcher set through SetShellLauncher or, without one, spawns the process itself. The
 * results follow the Win32 convention that small codes mean failure, which is why success is 42 or
 * 33.
 */
#include "platform/win32/winshell.h"

#include "platform/win32/w32util.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::mutex g_lock;
ShellLauncher g_launcher;

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> arguments;
    // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn call
    // returns.
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child;
    if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return false;
    // Reap the child when it ends, without making the caller wait for it.
    std::thread([child] {
        int status;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

bool Launch(const std::vector<std::string>& argv)
{
    // The launcher is copied under the lock but called after its release, so it may itself call
    // SetShellLauncher without deadlock.
    ShellLauncher launcher;
    {
        std::lock_guard lock(g_lock);
        launcher = g_launcher;
    }
    return launcher ? launcher(argv) : SpawnDetached(argv);
}

HINSTANCE ShellResult(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> arguments;
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        while (pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t'))) {
            size_t backslashes = 0;
            while (pos < line.size() && line[pos] == '\\') {
                ++backslashes;
                ++pos;
            }
            // Backslashes are special only before a quote: three and a quote give one backslash
            // and a literal quote, while two and a quote give one backslash and toggle quoting.
            if (pos < line.size() && line[pos] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2)
                    argument += '"';
                else
                    quoted = !quoted;
                ++pos;
            } else {
                argument.append(backslashes, '\\');
                if (pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t')))
                    argument += line[pos++];
            }
        }
        // A pair of quotes with nothing inside still yields an empty argument.
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

// Returns the previous launcher so that the caller can restore it; an empty one brings back direct
// spawning.
ShellLauncher SetShellLauncher(ShellLauncher launcher)
{
    std::lock_guard lock(g_lock);
    std::swap(launcher, g_launcher);
    return launcher;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, int)
{
    if (!file || !*file)
        return ShellResult(SE_ERR_FNF);
    if ((operation && !w32::EqualNoCase(operation, "open")) || (parameters && *parameters))
        return ShellResult(SE_ERR_NOASSOC);
    return ShellResult(Launch({"xdg-open", file}) ? 42 : SE_ERR_NOASSOC);
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    std::vector<std::string> arguments = SplitCommandLine(commandLine ? commandLine : "");
    if (arguments.empty())
        return 0;
    return Launch(arguments) ? 33 : ERROR_FILE_NOT_FOUND;
}
