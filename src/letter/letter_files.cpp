#include "letter/letter_files.h"

#include <vector>

#include "letter/status_line.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/messages.h"
#include "shell/popup_window.h"
#include "ui/cp437.h"
#include "ui/dir_picker.h"
#include "ui/memo_file.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/window.h"

namespace {

constexpr uint8_t kPromptAttr = 0x0F;
constexpr uint8_t kFieldAttr = 0x4E;
constexpr int kNameMaxLength = 200;
constexpr int kNameFieldWidth = 30;
constexpr size_t kPathCapacity = 255;

constexpr ui::Rect kSaveQuestionRect{15, 9, 60, 11};
constexpr ui::Rect kSaveToRect{30, 9, 70, 12};
constexpr ui::Rect kFileNameRect{1, 8, 40, 11};
constexpr ui::Rect kNewDirRect{30, 9, 70, 11};
constexpr ui::PickColorSet kPickerColors = {0x07, 0x07, 0x0F, 0x70, 0x0F, 0x78};

std::string Cut(std::string text, size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

void DrawShortStatus(ui::Crt& crt, const ShellState& shell, std::string_view name) {
  DrawStatusLine(crt, StatusInfo{}, name, true, StatusAttr(shell.MonochromeFlag));
}

// True when the letter's text is in the file name afterwards.
bool SaveLetterUnder(ui::Crt& crt, LetterState& letter, const std::string& name) {
  ShowTimedMessage(crt, "Saving file...", 1);
  const int code = ui::StoreMemoFile(letter.LetterMemo, name, true);
  const std::string message = ui::MemoFileMessage(code, name);
  if (!message.empty()) ShowHostMessage(crt, message);
  ClearMessageLine(crt);
  return code == ui::kMemoFileOk;
}

// The file-name prompts keep names as typed: names are case-sensitive here.
void SetFileNamePromptOptions(ui::Crt& crt) {
  crt.PromptOptions.ForceUpperCase = false;
  crt.PromptOptions.StartInOvertype = false;
  crt.PromptOptions.FieldWidth = kNameFieldWidth;
}

// Edits a name of the host (UTF-8 on disk) as PC text on the screen. A name
// given back unchanged stays byte for byte what it was.
void ReadHostName(ui::Crt& crt, const ShellState& shell, std::string_view prompt, int max_length, bool& escaped,
                  std::string& name) {
  const std::string shown = ui::HostNameToScreen(name);
  std::string text = shown;
  ui::ReadString(crt, prompt, 1, 2, max_length, kPromptAttr, kFieldAttr, shell.CtrlCharColor, escaped, text);
  if (!escaped && text != shown) name = ui::ScreenNameToHost(text);
}

// "File:" and, for an existing file, "File already exists. Overwrite?".
// True with the answer when the user confirmed a name.
bool AskNewName(ui::Crt& crt, const ShellState& shell, const std::string& default_name, std::string& answer) {
  SetFileNamePromptOptions(crt);
  answer = default_name;
  bool escaped = false;
  ReadHostName(crt, shell, "File:", kNameMaxLength, escaped, answer);
  if (escaped) return false;
  if (!platform::FileExists(answer)) return true;
  return ui::YesOrNo(crt, "File already exists. Overwrite?", 2, 2, kPromptAttr, 'N');
}

// False when the user wanted the changes saved and the save failed: the
// command must stop, or the changes it replaces would be lost.
bool AskToSaveChanges(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  ui::Window w;
  if (!OpenPopUpWindow(crt, w, kSaveQuestionRect, "Save Changes?")) return true;
  const bool save = ui::YesOrNo(crt, "Current editor has changes. Save?", 1, 2, kPromptAttr, 'Y');
  if (save) SaveLetter(crt, shell, letter);
  ClosePopUpWindow(crt, w);
  return !save || !letter.LetterMemo.Modified;
}

// The directory picker over the letter's directory. True with a name chosen.
bool PickLetterFile(ui::Crt& crt, const LetterState& letter, std::string& name) {
  std::string dir = DirectoryPart(letter.LetterFileName);
  if (dir.empty()) dir = letter.WorkDirectory;
  if (dir.empty() || dir.back() != '/') dir += '/';
  name.clear();
  if (ui::PickFile(crt, dir + "*.*", 10, 5, 20, 2, kPickerColors, name) != 0) {
    ShowTimedMessage(crt, "Error finding files.", kTimedMessageMs);
    name.clear();
  }
  return !name.empty();
}

ui::TextFileFormat NewLetterFormat(const LetterState& letter) {
  return letter.NewLettersUnix ? ui::kUnixFormat : ui::kPcFormat;
}

// The scratch letter starts empty; a letter left in it by an earlier run
// is kept as its backup rather than deleted. It leaves its name only once
// the backup holds it, so a crash in between loses nothing. Only a start
// or New edit that asks for the scratch letter comes here: the backup it
// replaces is the run before's.
void StartScratchLetter(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  letter.LetterFileName = Cut(letter.WorkDirectory + kScratchLetterName, kFileNameCapacity);
  DrawShortStatus(crt, shell, letter.LetterFileName);
  const std::string& name = letter.LetterFileName;
  if (platform::FileExists(name) && platform::KeepAsBackup(name, platform::BackupFileName(name))) {
    platform::DeleteFile(name);
    platform::SyncDirectory(platform::ContainingDirectory(name));
  }
  ui::ClearMemoFile(crt, letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
  letter.LetterMemo.FileFormat = NewLetterFormat(letter);
}

// Loads name into the editor. The letter takes the name only when its text
// came from that file: after a failed load the old name and text stay, so a
// save cannot put text into a file it did not come from.
// The status line names the file only once its text is in the editor: a
// refused load leaves it naming the letter that is still there. as_step: the
// letter's own file read again, its new text one step of the undo history.
// True when the letter took the name (a missing file starts a new letter).
// told: where the message goes instead of the message line, when given.
bool LoadLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, const std::string& name, bool as_step,
                std::string* told = nullptr) {
  uint32_t file_size = 0;
  bool refilled = false;
  ui::MemoLoadNote note;
  const int code = as_step ? ui::ReloadMemoFile(crt, letter.LetterMemo, name, file_size, refilled, &note)
                           : ui::LoadMemoFile(crt, letter.LetterMemo, letter.LetterBuffer.data(),
                                              letter.LetterBufferSize, name, false, file_size, refilled, &note);
  if (refilled) {
    letter.LetterFileName = name;
    // A missing or empty file tells no format: it is a new letter. An
    // empty one had no end mark, and saved unchanged stays empty. The
    // letter's own file read again keeps the letter's format.
    if (!as_step && (!note.FromFile || file_size == 0)) {
      letter.LetterMemo.FileFormat = NewLetterFormat(letter);
      if (note.FromFile) letter.LetterMemo.FileFormat.EndMark = false;
    }
  }
  DrawShortStatus(crt, shell, letter.LetterFileName);
  std::string message = ui::MemoLoadMessage(code, note, name);
  if (message.empty() && !refilled && !name.empty()) message = "Error opening " + name;
  if (told != nullptr) *told = message;
  else if (!message.empty()) ShowHostMessage(crt, message);
  return refilled;
}

}  // namespace

std::string BackupName(std::string_view file_name) { return platform::BackupFileName(file_name); }

std::string DirectoryPart(std::string_view file_name) {
  const size_t slash = file_name.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(file_name.substr(0, slash));
}

void OpenLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, bool NewEdit) {
  if (letter.LetterMemo.Modified && !AskToSaveChanges(crt, shell, letter)) return;
  if (!NewEdit) {
    std::string name;
    if (!PickLetterFile(crt, letter, name)) return;
    ui::EraseMenuOpenLevel(crt, shell.Menu);
    // Cut, the name would be another file's: refuse it like a bad path.
    if (name.size() > kFileNameCapacity) {
      ShowHostMessage(crt, name.substr(0, 50) + " is an invalid pathname");
      return;
    }
    LoadLetter(crt, shell, letter, name, false);
  } else if (letter.LetterFileName.empty()) {
    StartScratchLetter(crt, shell, letter);
  } else {
    LoadLetter(crt, shell, letter, letter.LetterFileName, true);
  }
}

std::string StartLetterRefusal(const std::string& name, std::string_view shown) {
  if (name.empty()) return "";
  if (name.size() > kFileNameCapacity) return std::string(shown.substr(0, 50)) + " is an invalid pathname";
  const ui::MemoFileRead read = ui::ReadMemoFile(name, kLetterBufferSize, false);
  if (read.Refills) return "";
  std::string message = ui::MemoLoadMessage(read.Code, read.Note, shown);
  return message.empty() ? "Error opening " + std::string(shown) : message;
}

bool StartLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, std::string& message) {
  letter.LetterFileName.clear();
  message.clear();
  const std::string& name = letter.StartLetterName;
  if (name.empty()) {
    StartScratchLetter(crt, shell, letter);
    return true;
  }
  if (name.size() > kFileNameCapacity) {
    message = StartLetterRefusal(name, name);
    return false;
  }
  // The start was checked with the same reading (StartLetterRefusal); a
  // file that changed since is refused too, rather than taking the scratch
  // letter the user did not ask for and its backup with it.
  return LoadLetter(crt, shell, letter, name, false, &message);
}

void NewLetter(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  ui::EraseMenuOpenLevel(crt, shell.Menu);
  if (letter.LetterMemo.Modified && !AskToSaveChanges(crt, shell, letter)) return;
  letter.LetterFileName.clear();
  StartScratchLetter(crt, shell, letter);
}

void SaveLetter(ui::Crt& crt, ShellState& /*shell*/, LetterState& letter) {
  if (letter.LetterFileName.empty()) return;
  SaveLetterUnder(crt, letter, letter.LetterFileName);
}

void SaveLetterAs(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  ui::Window w;
  if (OpenPopUpWindow(crt, w, kSaveToRect, "Save to...")) {
    std::string answer;
    // An empty answer would leave the letter without a name: like Esc. The
    // letter takes the new name only once its text is there: after a failed
    // save it is still the file it came from.
    if (AskNewName(crt, shell, letter.LetterFileName, answer) && !answer.empty()) {
      const std::string name = Cut(answer, kFileNameCapacity);
      if (SaveLetterUnder(crt, letter, name)) letter.LetterFileName = name;
    }
    ClosePopUpWindow(crt, w);
  }
  ui::EraseMenuOpenLevel(crt, shell.Menu);
  DrawShortStatus(crt, shell, letter.LetterFileName);
}

void ChangeWorkDrive(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  ui::Window w;
  if (OpenPopUpWindow(crt, w, kNewDirRect, "New Dir")) {
    crt.PromptOptions.ForceUpperCase = false;
    crt.PromptOptions.StartInOvertype = false;
    crt.PromptOptions.FieldWidth = kNameFieldWidth;
    std::string answer = letter.WorkDirectory;
    bool escaped = false;
    ReadHostName(crt, shell, "Directory:", static_cast<int>(kPathCapacity), escaped, answer);
    crt.PromptOptions.StartInOvertype = false;
    crt.PromptOptions.FieldWidth = 0;
    std::string full;
    // A directory that is not there changes nothing, as a missing drive did.
    if (!escaped && !answer.empty() &&
        platform::FullDirectoryPath(platform::PathFrom(letter.WorkDirectory, answer), full) &&
        full.size() + platform::NamePart(letter.LetterFileName).size() <= kFileNameCapacity &&
        platform::ChangeDirectory(full)) {
      // Like a drive's current directory: names typed later are taken from here.
      letter.WorkDirectory = full;
      // The letter is not saved here: the next save writes it there.
      if (!letter.LetterFileName.empty())
        letter.LetterFileName = full + std::string(platform::NamePart(letter.LetterFileName));
    }
    ClosePopUpWindow(crt, w);
  }
  ui::EraseMenuOpenLevel(crt, shell.Menu);
  if (!letter.LetterFileName.empty()) DrawShortStatus(crt, shell, letter.LetterFileName);
}

void KeepLeftoverLetters(ui::Crt& crt, const LetterState& letter) {
  const std::string scratch(kScratchLetterName);
  const std::string base = scratch.substr(0, scratch.rfind('.'));
  const std::vector<platform::Leftover> kept = platform::KeepLeftoverFiles(letter.WorkDirectory, base);
  if (kept.empty()) return;
  if (kept.size() == 1) {
    ShowHostMessage(crt, "A letter from an earlier run was kept as " + kept.front().Kept + ".");
  } else {
    ShowHostMessage(crt, std::to_string(kept.size()) + " letters from an earlier run were kept as " +
                             kept.front().Kept + " to " + kept.back().Kept + ".");
  }
}

void AskFileName(ui::Crt& crt, ShellState& shell, std::string& name) {
  ui::Window w;
  if (!OpenPopUpWindow(crt, w, kFileNameRect, "Enter File Name")) return;
  std::string answer;
  if (AskNewName(crt, shell, name, answer)) name = Cut(answer, kPathCapacity);
  ClosePopUpWindow(crt, w);
}
