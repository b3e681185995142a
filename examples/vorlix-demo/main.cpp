// vorlix-demo: shows the library at work on an embedded server, over its public headers only.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demotour.h"
#include "demoversion.h"
#include "objectmodel/server/kivserver.h"

namespace {

const char kUsage[] =
    "usage: vorlix-demo [--definitions DIR] [--export DIR] [--user NAME] [--related FORM]\n"
    "                   [--verbose] [--quiet]\n"
    "       vorlix-demo --sign FILE...\n"
    "\n"
    "Starts an embedded server \"demo\" with an administrator and an ordinary user, loads the\n"
    "definition files (*.def) of DIR as the administrator, each after its checksum is verified,\n"
    "then logs in as the ordinary user through a session, lists the server's objects, reads a\n"
    "form back, exports it to a definition file with a checksum, makes entries and finds them\n"
    "through a qualifier, finds the objects related to a form, and prints a report. A damaged\n"
    "file is reported and skipped.\n"
    "\n"
    "  --definitions DIR  the definition files to load (default: the samples of the source tree)\n"
    "  --export DIR       where the exported form goes (default: a temporary folder, removed)\n"
    "  --user NAME        log in as NAME (with the ordinary user's password) instead\n"
    "  --related FORM     the form whose related objects are found (default: Orders)\n"
    "  --verbose          the related-objects search's progress messages too\n"
    "  --quiet            print errors only\n"
    "  --sign FILE...     end each definition file with the checksum trailer of its text\n"
    "  --version          the demo's version, as the library's about box shows it\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 when every step and file succeeded, 1 after an error, 2 for bad usage.\n";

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

int Sign(const std::vector<std::string>& files)
{
    int result = 0;
    for (const std::string& file : files) {
        if (!CKivServer::AppendDefinitionChecksum(file.c_str())) {
            result = Error(file + ": no checksum trailer could be written");
        }
    }
    return result;
}

void Print(const CDemoTour& tour)
{
    for (const auto& [label, text] : tour.GetReport()) {
        std::printf("  %-13s %s\n", label.c_str(), text.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterDemoVersion();
    std::string definitions = VORLIX_DEMO_DEFINITIONS;
    std::string exportFolder;
    std::string user = CDemoTour::kUser;
    std::string relatedForm = "Orders";
    bool verbose = false;
    bool relatedNamed = false;
    bool quiet = false;
    std::vector<std::string> toSign;
    bool sign = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return false;
            }
            out = argv[++i];
            return true;
        };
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
        } else if (arg == "--sign") {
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
    if (sign) {
        return toSign.empty() ? Usage("--sign needs at least one file") : Sign(toSign);
    }

    CDemoTour tour;
    bool done = tour.StartServer() && tour.LoadDefinitions(definitions) && tour.Connect(user) &&
                tour.ListObjects() && tour.ExportForm(exportFolder) && tour.MakeAndQueryEntries() &&
                tour.FindRelatedObjects(relatedForm, relatedNamed, verbose);
    done = tour.Finish() && done;
    if (!quiet) {
        std::printf("Vorlix demo\n");
        Print(tour);
        std::fflush(stdout);
    }
    for (const std::string& error : tour.GetFileErrors()) {
        Error(error);
    }
    if (!done) {
        return Error(tour.GetError());
    }
    return tour.GetFileErrors().empty() ? 0 : 1;
}
