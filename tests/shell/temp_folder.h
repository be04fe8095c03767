// A fresh folder under the system temporary folder, removed on destruction;
// its name is random so parallel runs from several checkouts never meet.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "vx_test") {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              (prefix + "_" + std::to_string(gen()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};
