#include "app/command_line.h"

#include <getopt.h>

#include <string_view>

#include "letter/letter_state.h"

namespace {

constexpr const char* kHelp =
    "Usage: inkpost [OPTION]... [FILE]\n"
    "Write letters to members of the United States Congress: a full-screen\n"
    "editor with the addresses of the senators and representatives.\n"
    "\n"
    "FILE is the letter opened at start (a new letter of that name when there\n"
    "is no such file, written on the first save); without FILE the scratch\n"
    "letter INKPO.TMP of the current directory is opened.\n"
    "\n"
    "  -h, --help       display this help and exit\n"
    "  -V, --version    display the version and the Congress and date of the\n"
    "                     member data found, and exit\n"
    "      --mono       draw without colours, as NO_COLOR does\n"
    "      --no-mouse   leave the terminal's mouse reporting off\n"
    "      --unix       keep new letters as UTF-8 with LF line ends, as\n"
    "                     INKPOST_FORMAT=unix does (a loaded letter keeps the\n"
    "                     format it came in)\n"
    "\n"
    "Standard input and output must be a terminal of at least 80 x 25.\n"
    "\n"
    "Environment:\n"
    "  INKPOST_FORMAT      the format of new letters: pc (the default: the PC\n"
    "                        character set, CR LF) or unix (UTF-8, LF), in\n"
    "                        either case; another value is refused (exit 2)\n"
    "  INKPOST_PRINTER     a device or file printing appends to, instead of lp\n"
    "  INKPOST_LP_OPTIONS  options added to the lp command (e.g. -d QUEUE)\n"
    "  PRINTER             the queue lp prints to, when none is named\n"
    "  NO_COLOR            when set and not empty, no colours\n"
    "  XDG_DATA_HOME       the user's data files are in $XDG_DATA_HOME/inkpost\n"
    "                        (default ~/.local/share/inkpost)\n"
    "  XDG_STATE_HOME      where an emergency copy goes when the letter's\n"
    "                        directory cannot take it (default ~/.local/state)\n"
    "\n"
    "Exit status: 0 after Quit, 1 when it cannot start or loses its terminal,\n"
    "2 for a wrong command line, 128 + N when ended by signal N.\n"
    "\n"
    "Full documentation: man inkpost\n";

constexpr const char* kTryHelp = "Try 'inkpost --help' for more information.\n";

// Short options share their letter with the long ones; the others have a
// value of their own past the characters.
enum : int { kMono = 256, kNoMouse, kUnix };

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},   {"version", no_argument, nullptr, 'V'},
    {"mono", no_argument, nullptr, kMono}, {"no-mouse", no_argument, nullptr, kNoMouse},
    {"unix", no_argument, nullptr, kUnix}, {nullptr, 0, nullptr, 0},
};

const char* LongName(int value) {
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == value) return o.name;
  return nullptr;
}

CommandLine UsageError(CommandLine line, const std::string& message) {
  line.Action = CommandLineAction::Exit;
  line.ExitCode = kExitUsage;
  line.Out.clear();
  line.Err = "inkpost: " + message + "\n" + kTryHelp;
  return line;
}

// getopt's own message for the '?' it returned, told once, by us. No
// option takes a value, so a known one fails only when given one (--help=x).
std::string OptionError(const std::vector<char*>& argv) {
  if (optopt == 0) return "unrecognized option '" + std::string(argv[static_cast<size_t>(optind) - 1]) + "'";
  if (const char* name = LongName(optopt)) return "option '--" + std::string(name) + "' doesn't allow an argument";
  return "invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'";
}

}  // namespace

std::string AbsoluteFileName(const std::string& directory, const std::string& name) {
  // No directory to take it from: the name stays as given.
  if (directory.empty() && !name.starts_with('/')) return name;
  std::string path = !name.empty() && name.front() == '/' ? std::string() : directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  std::string clean;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(at, end - at);
    if (!part.empty() && part != ".") {
      clean += '/';
      clean += part;
    }
    at = end + 1;
  }
  if (clean.empty()) clean = "/";
  // A trailing slash or "." names a directory; keep it one.
  if (clean != "/" && (path.ends_with("/") || path.ends_with("/."))) clean += '/';
  return clean;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& environment) {
  CommandLine line;
  // Read now, refused only at the end: a wrong command line is told first,
  // and --help, --version and --unix need no format from here.
  bool format_wrong = false;
  if (environment.Format && !environment.Format->empty()) {
    std::string format = *environment.Format;
    for (char& c : format) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (format == "unix") {
      line.NewLettersUnix = true;
    } else {
      format_wrong = format != "pc";
    }
  }

  // getopt permutes the arguments it is given: a copy of them.
  std::vector<std::string> copy;
  copy.reserve(args.size() + 1);
  copy.emplace_back("inkpost");
  copy.insert(copy.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copy.size());

  // 0 starts getopt afresh, its inner state included; we say the errors.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv.data(), "hV", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      // What follows --help or --version goes unread, as in other tools.
      case 'h':
      case 'V':
        line.Action = c == 'h' ? CommandLineAction::Help : CommandLineAction::Version;
        line.ExitCode = 0;
        line.Out = c == 'h' ? kHelp : "";
        line.Err.clear();
        return line;
      case kMono: line.Monochrome = true; break;
      case kNoMouse: line.Mouse = false; break;
      case kUnix: line.NewLettersUnix = true; break;
      default: return UsageError(line, OptionError(argv));
    }
  }
  // The names left, in their order: getopt moved the options before them.
  const std::vector<std::string> files(argv.begin() + optind, argv.begin() + argc);
  if (files.size() > 1)
    return UsageError(line, "only one file can be named (got '" + files[0] + "' and '" + files[1] + "')");
  if (files.size() == 1) {
    if (files[0].empty()) return UsageError(line, "the file name is empty");
    line.File = AbsoluteFileName(environment.CurrentDirectory, files[0]);
    line.FileAsTyped = files[0];
    if (line.File.size() > kFileNameCapacity) {
      line.Action = CommandLineAction::Exit;
      line.ExitCode = 1;
      line.Err += "inkpost: " + files[0] + ": the name is too long (at most " + std::to_string(kFileNameCapacity) +
                  " characters with its directory)\n";
      return line;
    }
  }
  // Refused here, before the screen is taken: a warning would be hidden by it.
  if (format_wrong && !line.NewLettersUnix)
    return UsageError(line, "INKPOST_FORMAT must be pc or unix, not '" + *environment.Format + "'");
  return line;
}
