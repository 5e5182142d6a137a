// The database commands as start-up leaves them, on a backend in memory,
// in a temporary directory that holds the data files of the test.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "database/criteria_screen.h"
#include "database/database_state.h"
#include "database/db_fixture.h"
#include "letter/letter_in_memory.h"
#include "temp_dir.h"
#include "timed_messages.h"
#include "ui/memory_backend.h"

// The result list opens on "Search for Next": Enter goes on to the next match.
inline constexpr ui::KeyCode kNext = ui::kKeyEnter;

class DatabaseInMemory {
 public:
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  DatabaseState Db;
  testing_support::TempDir Temp{"inkpost-db"};
  const std::string Dir = Temp.Path();
  std::vector<uint16_t> TopicsShown;
  std::vector<std::string> HelpLeads;  // the lead each topic was shown from

  DatabaseInMemory() : old_cwd_(std::filesystem::current_path()) {
    std::filesystem::current_path(Dir);
    SetUpLetterInMemory(Crt, Backend, Shell, Letter);
    Letter.WorkDirectory = Dir;
    Shell.ShowTopic = [this](ui::Crt&, uint16_t topic, std::string_view lead) {
      HelpLeads.emplace_back(lead);
      TopicsShown.push_back(topic);
      return true;
    };
  }
  ~DatabaseInMemory() { std::filesystem::current_path(old_cwd_); }
  DatabaseInMemory(const DatabaseInMemory&) = delete;
  DatabaseInMemory& operator=(const DatabaseInMemory&) = delete;

  void WriteMembers(const std::vector<AddressFields>& members, const std::string& label = "26") {
    testing_support::WriteMemberFile(Dir + "PASMEN.DAT", members, label);
  }
  void WriteCommittees(const std::vector<std::pair<std::string, char>>& committees) {
    testing_support::WriteCommitteeFile(Dir + "PASCOM.DAT", committees);
  }
  // Start-up's set-up of the screen, with the data files as they are now.
  bool SetUpDatabase() {
    Db.ProgramDirectory.clear();
    return SetUpSearchCriteria(Crt, Shell, Db);
  }
  // The screen as drawn now (shown or not).
  std::string Row(int row) const { return Crt.Screen.RowText(row); }
  // The rows 1 to 25 at the wait before scripted key i.
  std::string RowAtWait(size_t i, int row) const { return Backend.ShownAtWaits().at(i).RowText(row); }
  // The name lines of the matches shown in the search window while the
  // program waited for keys, each once for as long as it stayed.
  std::vector<std::string> NamesShown() const {
    std::vector<std::string> out;
    for (const auto& s : Backend.ShownAtWaits()) {
      std::string row = s.RowText(16).substr(2, 40);
      row.erase(row.find_last_not_of(' ') + 1);
      if (out.empty() || out.back() != row) out.push_back(row);
    }
    return out;
  }
  // Messages shown for a time: row 1 and the time.
  std::vector<std::pair<std::string, int>> TimedMessages() const { return testing_support::TimedMessages(Backend); }

 private:
  std::filesystem::path old_cwd_;
};
