// A folder of its own for each test case, made the working directory, since
// the cases of one program run side by side.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::filesystem::path enterScratchDir() {
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("scratch_") + t->test_suite_name() + "_" + t->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path dir = std::filesystem::current_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return dir;
}
