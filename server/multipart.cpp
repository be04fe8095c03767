/*
 * Splits a browser's upload body into its named parts. parseMultipart takes the boundary from the
 * content type, then walks the body from one delimiter to the next, with parameter picking the
 * field name and filename out of each part's headers. Parts are returned only once the closing
 * delimiter is reached; a body that breaks off earlier gives nullopt and an error. The scan works
 * on views into the body, while the returned parts hold copies.
 */
#include "server/multipart.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[i]) != lower(prefix[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key=` among "; "-separated parameters, quotes removed.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  size_t at = 0;
  while ((at = header.find(';', at)) != std::string_view::npos) {
    std::string_view rest = trim(header.substr(at + 1));
    ++at;
    // The '=' right after the key keeps a search for name from matching names=x, and the size test
    // before it keeps the index in range.
    if (!startsWithNoCase(rest, key) || rest.size() <= key.size() || rest[key.size()] != '=') continue;
    std::string_view value = rest.substr(key.size() + 1);
    if (!value.empty() && value.front() == '"') {
      size_t close = value.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(value.substr(1, close - 1));
    }
    return std::string(trim(value.substr(0, value.find(';'))));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<FormPart>> parseMultipart(std::string_view body, std::string_view contentType,
                                                    std::string& error) {
  if (!startsWithNoCase(trim(contentType), "multipart/form-data")) {
    error = "the upload is not multipart/form-data";
    return std::nullopt;
  }
  auto boundary = parameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 200) {
    error = "the upload has no boundary";
    return std::nullopt;
  }
  const std::string delimiter = "--" + *boundary;
  // The line break before a delimiter belongs to the delimiter, not to the data: abc\r\n--B gives
  // abc.
  const std::string separator = "\r\n" + delimiter;
  if (!body.starts_with(delimiter)) {
    error = "the upload does not start with its boundary";
    return std::nullopt;
  }
  std::vector<FormPart> parts;
  size_t at = delimiter.size();
  // Here at stands just past a delimiter and never beyond the end of body, so substr cannot throw.
  while (true) {
    if (body.substr(at, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(at, 2) != "\r\n") break;
    at += 2;
    size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) break;
    FormPart part;
    bool named = false;
    std::string_view headers = body.substr(at, headersEnd - at);
    while (!headers.empty()) {
      size_t eol = headers.find("\r\n");
      std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
      if (startsWithNoCase(line, "content-disposition:")) {
        auto name = parameter(line, "name");
        if (name) {
          part.name = *name;
          named = true;
        }
        // An empty filename="" still has a value, so it marks the part as a file too.
        part.isFile = parameter(line, "filename").has_value();
      }
    }
    size_t dataStart = headersEnd + 4;
    size_t dataEnd = body.find(separator, dataStart);
    if (!named || dataEnd == std::string_view::npos) break;
    part.data = std::string(body.substr(dataStart, dataEnd - dataStart));
    parts.push_back(std::move(part));
    at = dataEnd + separator.size();
  }
  error = "the upload's parts are malformed";
  return std::nullopt;
}
