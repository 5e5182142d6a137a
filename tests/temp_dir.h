// A directory of a test's own under the system's temporary directory, with
// small helpers for the files in it; removed with everything in it at the end.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "inkpost-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern + "/";
  }
  ~TempDir() {
    std::error_code error;
    // Tests take rights away to make writes fail; give them back to clean up.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending in '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(std::string_view name) const { return std::filesystem::exists(*this / name); }

 private:
  std::string path_;
};

// Runs a test inside a fresh directory and goes back to where it was.
class InTempDir {
 public:
  explicit InTempDir(std::string_view prefix = "inkpost-test") : dir_(prefix) {
    std::filesystem::current_path(dir_.Path());
  }
  ~InTempDir() {
    std::error_code error;
    std::filesystem::current_path(old_, error);
  }
  const TempDir& Dir() const { return dir_; }

 private:
  std::filesystem::path old_ = std::filesystem::current_path();
  TempDir dir_;
};

}  // namespace testing_support
