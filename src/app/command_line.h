// The program's command line, read before the terminal is taken: --help,
// --version and a wrong command line end the program without touching it.
// The environment comes in as values and getopt's globals are reset on each
// call, so that tests call it as often as they like (not from two threads).
#pragma once
#include <optional>
#include <string>
#include <vector>

enum class CommandLineAction {
  Run,      // start the program with the options below
  Help,     // Out holds the usage; exit with ExitCode (0)
  Version,  // the version text (VersionText) goes to standard output; exit 0
  Exit,     // a wrong command line: Err says why; exit with ExitCode
};

inline constexpr int kExitUsage = 2;

struct CommandLine {
  CommandLineAction Action = CommandLineAction::Run;
  int ExitCode = 0;
  // For standard output and standard error, before the run or instead of it
  // (a warning about the environment comes with Run too).
  std::string Out, Err;

  bool Mouse = true;        // --no-mouse: false
  bool Monochrome = false;  // --mono
  // --unix or INKPOST_FORMAT=unix: new letters as UTF-8 with LF line ends.
  bool NewLettersUnix = false;
  // FILE as a full path (from the current directory when relative, links
  // not followed); empty: the scratch letter.
  std::string File;
  // FILE as it was typed, for messages.
  std::string FileAsTyped;
};

struct CommandLineEnvironment {
  std::string CurrentDirectory;       // full, for a relative FILE
  std::optional<std::string> Format;  // INKPOST_FORMAT
};

// args: the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& environment);

// FILE as the letter's name: a relative one put after directory (a full
// path; with none it stays as given), "." components and doubled slashes
// dropped; ".." is kept, as the directory before it may be a link.
std::string AbsoluteFileName(const std::string& directory, const std::string& name);
