// A private folder for one test, removed with everything in it afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>

struct TempFolder {
  TempFolder() {
    // mkdtemp writes the chosen name over the six X's, so it needs a buffer it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-platform-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // Taking the error code keeps these calls from throwing file system errors out of a
    // destructor.
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(*this / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder, sorted.
  std::string listing() const {
    std::string names;
    std::vector<std::string> all;
    for (auto& e : std::filesystem::directory_iterator(path)) all.push_back(e.path().filename());
    std::sort(all.begin(), all.end());
    // Every name is followed by a space, the last one too: "a b ".
    for (auto& n : all) names += n + " ";
    return names;
  }

  std::string path;
};
