#include "platform/profile_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "formats/ascii.h"
#include "formats/atomic_file.h"

namespace vellumine {
namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The file's lines without their line ends; `crlf` tells whether the first one ended in "\r\n".
struct ProfileText {
  std::vector<std::string> lines;
  bool endsWithNewline = true;
  bool crlf = false;
};

// The file's text; nullopt when it cannot be read or is larger than kMaxProfileFileBytes, and
// then `exists` tells whether it is there. A larger file is read no further than its limit.
std::optional<ProfileText> ReadProfileText(const std::string& path, bool& exists) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  exists = std::filesystem::exists(status);
  if (!std::filesystem::is_regular_file(status)) return std::nullopt;
  std::string all;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      all.append(chunk, std::size_t(in.gcount()));
      if (all.size() > kMaxProfileFileBytes) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
  } catch (const std::exception&) {  // std::ios_base::failure, std::bad_alloc
    return std::nullopt;
  }
  ProfileText text;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) {
      text.lines.push_back(all.substr(start));
      text.endsWithNewline = false;
      break;
    }
    std::size_t lineEnd = end;
    if (lineEnd > start && all[lineEnd - 1] == '\r') {
      --lineEnd;
      if (text.lines.empty()) text.crlf = true;
    }
    text.lines.push_back(all.substr(start, lineEnd - start));
    start = end + 1;
  }
  return text;
}

// The section name of a "[Name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Whether a line inside a section is a "key=value" line of `key`; gives the value.
std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  if (!SameName(Trim(line.substr(0, equals)), key)) return std::nullopt;
  return Trim(line.substr(equals + 1));
}

std::optional<int> ParseWholeNumber(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data() + 2, end, value, 16);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return static_cast<int>(value);  // 0xFFFFFFFF is -1, as a 32-bit register holds it
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Whether a regular file is small enough and its permission bits let this process's user write it.
bool RegularFileMayBeRewritten(const struct stat& info) {
  if (std::uint64_t(info.st_size) > kMaxProfileFileBytes) return false;
  if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) != 0;
  bool inGroup = info.st_gid == getegid();
  const int count = getgroups(0, nullptr);
  if (!inGroup && count > 0) {
    std::vector<gid_t> groups(std::size_t(count), 0);
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got && !inGroup; ++i) inGroup = groups[std::size_t(i)] == info.st_gid;
  }
  return (info.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

}  // namespace

bool IsProfileValue(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos && Trim(value) == value;
}

int ReadProfileInt(const std::string& path, const std::string& section, const std::string& key,
                   int defaultValue) {
  const std::optional<std::string> value = ReadProfileString(path, section, key);
  return value ? ParseWholeNumber(*value).value_or(defaultValue) : defaultValue;
}

std::optional<std::string> ReadProfileString(const std::string& path, const std::string& section,
                                             const std::string& key) {
  bool exists = false;
  std::optional<ProfileText> text;
  try {
    text = ReadProfileText(path, exists);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  bool inSection = false;
  for (const std::string& line : text->lines) {
    if (const auto name = SectionName(line)) {
      if (inSection) break;
      inSection = SameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (const auto value = KeyValue(line, key)) return std::string(*value);
  }
  return std::nullopt;
}

bool ProfileMayBeRewritten(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && RegularFileMayBeRewritten(info);
}

ProfileWriteError::ProfileWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path) {}

bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& key,
                     int value) {
  return WriteProfileString(path, section, key, std::to_string(value));
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!IsProfileValue(value))
    throw std::invalid_argument("a profile value cannot hold a line end or blanks at its ends");
  // A regular file that is not ours is left alone; anything else in its place fails below.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !RegularFileMayBeRewritten(info))
    return false;
  ProfileText text;
  bool exists = false;
  if (auto existing = ReadProfileText(path, exists)) {
    text = std::move(*existing);
  } else if (exists) {
    // A file that exists but cannot be read is not replaced by one holding this key alone.
    throw ProfileWriteError(path);
  }
  const std::size_t originalLineCount = text.lines.size();
  const std::string keyLine = key + "=" + value;

  // Find the section, its key line and its last non-blank line.
  std::optional<std::size_t> sectionLine, valueLine;
  std::size_t lastLineOfSection = 0;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (const auto name = SectionName(text.lines[i])) {
      if (sectionLine) break;
      if (SameName(*name, section)) sectionLine = lastLineOfSection = i;
      continue;
    }
    if (!sectionLine) continue;
    if (!Trim(text.lines[i]).empty()) lastLineOfSection = i;
    if (KeyValue(text.lines[i], key)) {
      valueLine = i;
      break;
    }
  }
  bool addedAtEnd = false;
  if (valueLine) {
    text.lines[*valueLine] = keyLine;
  } else if (sectionLine) {
    addedAtEnd = lastLineOfSection + 1 == originalLineCount;
    text.lines.insert(text.lines.begin() + std::ptrdiff_t(lastLineOfSection + 1), keyLine);
  } else {
    addedAtEnd = true;
    text.lines.push_back("[" + section + "]");
    text.lines.push_back(keyLine);
  }

  const std::string newline = text.crlf ? "\r\n" : "\n";
  std::string out;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    out += text.lines[i];
    // A file that ended without a line end keeps it so, unless lines were added at its end.
    if (i + 1 < text.lines.size() || text.endsWithNewline || addedAtEnd) out += newline;
  }
  try {
    AtomicFile file(path);
    file.Write(out.data(), out.size());
    file.Commit();
  } catch (const std::exception&) {
    throw ProfileWriteError(path);
  }
  return true;
}

}  // namespace vellumine
