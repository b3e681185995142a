// vorlix-demo: shows the library at work on an embedded server, over its public headers only.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demotour.h"
#include "demoversion.h"
#include "objectmodel/server/kivserver.h"

namespace {

// The defaults and ranges quoted here repeat values set in main, such as 2 servers, the form
// Orders and 0 to 10000 milliseconds, so a change in one place needs the same change in the other.
const char kUsage[] =
    "usage: vorlix-demo [--definitions DIR] [--export DIR] [--user NAME] [--servers N] [--refuse]\n"
    "                   [--pref-down] [--latency MS] [--related FORM] [--verbose] [--quiet]\n"
    "       vorlix-demo --sign FILE...\n"
    "\n"
    "Starts embedded servers, \"demo\" (the preference server) and \"demo2\" on, each with an\n"
    "administrator and an ordinary user, loads the definition files (*.def) of DIR onto \"demo\" as\n"
    "the administrator, each after its checksum is verified, then logs the ordinary user in to\n"
    "every server through the login driver with credentials from the single sign-on module,\n"
    "printing the status window's lines and each server's outcome. On \"demo\" it lists the\n"
    "objects, reads a form back, exports it to a definition file with a checksum, makes entries\n"
    "and finds them through a qualifier and finds the objects related to a form; each step\n"
    "prints what it did as it goes. A damaged file is reported and skipped.\n"
    "\n"
    "  --definitions DIR  the definition files to load (default: the samples of the source tree)\n"
    "  --export DIR       where the exported form goes (default: a temporary folder, removed)\n"
    "  --user NAME        log in as NAME (with the ordinary user's password) instead\n"
    "  --servers N        start N servers (default: 2), all named in the preference server's data\n"
    "  --refuse           the last server refuses the ordinary user's password\n"
    "  --pref-down        stop the preference server before the login (the login then fails)\n"
    "  --latency MS       every call to a server waits MS milliseconds (0 to 10000), as across a network\n"
    "  --related FORM     the form whose related objects are found (default: Orders)\n"
    "  --verbose          the related-objects search's progress messages too\n"
    "  --quiet            print errors only\n"
    "  --sign FILE...     end each definition file with the checksum trailer of its text\n"
    "  --version          the demo's version, as the library's about box shows it\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 when every step and file succeeded, 1 after an error, 2 for bad usage.\n";

// Returns the exit status 1 along with the message, so a caller can print and set its result in
// one statement; Usage does the same with 2.
int Error(const std::string& line)
{
    std::fprintf(stderr, "vorlix-demo: %s\n", line.c_str());
    return 1;
}

int Usage(const std::string& line)
{
    std::fprintf(stderr, "vorlix-demo: %s\n%s", line.c_str(), kUsage);
    return 2;
}

// Goes on after a file that fails, so one bad name does not keep the others from being signed. The
// result starts at 0 and, once an error has set it to 1, no later success resets it.
int Sign(const std::vector<std::string>& files)
{
    int result = 0;
    for (const std::string& file : files) {
        // Signing rewrites the file: one that cannot be opened for that is refused with the
        // system's reason.
        std::FILE* probe = std::fopen(file.c_str(), "r+");
        // The mode "r+" neither creates a missing file nor empties an existing one, so the probe
        // leaves the contents as they were. errno is read at once, before another library call can
        // change it.
        if (probe == nullptr) {
            result = Error(file + ": " + std::strerror(errno));
            continue;
        }
        std::fclose(probe);
        if (!CKivServer::AppendDefinitionChecksum(file.c_str())) {
            result = Error(file + ": no checksum trailer could be written");
        }
    }
    return result;
}

void Print(const std::string& label, const std::string& text)
{
    // Pads the label to 13 columns so the texts line up; a longer label is printed whole and
    // pushes its text to the right.
    std::printf("  %-13s %s\n", label.c_str(), text.c_str());
    // Without the flush, output sent to a pipe or file would sit in the buffer and not appear step
    // by step.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the arguments are read because --version prints the text that this call
    // registers.
    RegisterDemoVersion();
    std::string definitions = VORLIX_DEMO_DEFINITIONS;
    std::string exportFolder;
    std::string user = CDemoTour::kUser;
    std::string relatedForm = "Orders";
    bool verbose = false;
    bool relatedNamed = false;
    bool quiet = false;
    int servers = 2;
    bool refuse = false;
    bool prefDown = false;
    long latency = 0;
    std::vector<std::string> toSign;
    bool sign = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as an option's value and moves i past it, so the loop does not
        // read it again as an option. A missing or empty argument gives false and leaves both i
        // and the default in out unchanged.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Help and version act as soon as they are met, so arguments after them are not checked,
        // while a bad argument before them has already ended the program with status 2.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("vorlix-demo %s\n", GetDemoVersion().c_str());
            return 0;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--related") {
            relatedNamed = true;
            if (!value(relatedForm)) {
                return Usage(arg + " needs a value");
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--refuse") {
            refuse = true;
        } else if (arg == "--pref-down") {
            prefDown = true;
        } else if (arg == "--servers") {
            std::string count;
            if (!value(count)) {
                return Usage(arg + " needs a value");
            }
            char* end = nullptr;
            const long n = std::strtol(count.c_str(), &end, 10);
            // strtol leaves end at the first character it could not use: "2x" stops at 'x' and is
            // refused, and so is "17" for its range. An empty text cannot get here, since value
            // refuses it.
            if (*end != '\0' || n < 1 || n > 16) {
                return Usage(arg + " takes a number from 1 to 16, not " + count);
            }
            servers = static_cast<int>(n);
        } else if (arg == "--latency") {
            std::string milliseconds;
            if (!value(milliseconds)) {
                return Usage(arg + " needs a value");
            }
            char* end = nullptr;
            latency = std::strtol(milliseconds.c_str(), &end, 10);
            // A number too large for a long comes back from strtol as the largest long, which the
            // upper bound then refuses.
            if (*end != '\0' || latency < 0 || latency > 10000) {
                return Usage(arg + " takes a number of milliseconds from 0 to 10000, not " + milliseconds);
            }
        } else if (arg == "--sign") {
            // From here on, arguments that match none of the options tested above are taken as
            // file names. So "--export" after --sign is a file, whereas "--quiet" is still read as
            // an option.
            sign = true;
        } else if (sign) {
            toSign.push_back(arg);
        } else if ((arg == "--definitions" && !value(definitions)) || (arg == "--export" && !value(exportFolder)) ||
                   (arg == "--user" && !value(user))) {
            return Usage(arg + " needs a value");
        } else if (arg != "--definitions" && arg != "--export" && arg != "--user" && arg != "--related") {
            return Usage("unknown argument " + arg);
        }
    }
    // Signing replaces the tour: no server is started, and options for the tour have no effect.
    if (sign) {
        return toSign.empty() ? Usage("--sign needs at least one file") : Sign(toSign);
    }

    CDemoTour tour;
    if (!quiet) {
        std::printf("Vorlix demo\n");
        tour.SetPrinter(Print);
    }
    // The chain stops at the first step that returns false, so a later step can count on the
    // earlier ones having succeeded.
    bool done = tour.StartServers(servers, refuse, std::chrono::milliseconds(latency)) && tour.LoadDefinitions(definitions) &&
                tour.Login(user, prefDown) && tour.ListObjects() && tour.ExportForm(exportFolder) &&
                tour.MakeAndQueryEntries() && tour.FindRelatedObjects(relatedForm, relatedNamed, verbose);
    // Finish stands on the left so that it runs even after a failed step; with the operands
    // swapped, a failure would skip the clean-up.
    done = tour.Finish() && done;
    // Skipped definition files do not stop the tour, but they are printed even with --quiet and
    // make the exit status 1 when every step succeeded.
    for (const std::string& error : tour.GetFileErrors()) {
        Error(error);
    }
    if (!done) {
        return Error(tour.GetError());
    }
    return tour.GetFileErrors().empty() ? 0 : 1;
}
