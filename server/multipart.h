// The parts of a multipart/form-data body, as a browser's upload form sends them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FormPart {
  std::string name;      // the form field
  bool isFile = false;   // it carried a filename
  std::string data;
};

// nullopt with error set when the type has no boundary or the body is not
// made of its parts.
std::optional<std::vector<FormPart>> parseMultipart(std::string_view body, std::string_view contentType,
                                                    std::string& error);
