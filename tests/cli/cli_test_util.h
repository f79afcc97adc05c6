#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumine::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellumine-test-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }
  int EntryCount() const {
    return int(std::distance(std::filesystem::directory_iterator(path_),
                             std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Fixture(const std::string& name) {
  return std::string(VELLUMINE_FIXTURES) + "/" + name;
}

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct CommandResult {
  int status;  // the exit status, -1 when the program did not exit
  std::string out, err;
};

// Runs a program with these arguments and returns its exit status and what it printed.
inline CommandResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments) {
  TemporaryFolder logs;
  std::string command = ShellQuote(program);
  for (const std::string& argument : arguments) command.append(" ").append(ShellQuote(argument));
  const std::string out = logs / "stdout", err = logs / "stderr";
  const int status =
      std::system((command + " >" + ShellQuote(out) + " 2>" + ShellQuote(err)).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

// The bytes of a JPEG file cut halfway through its scan data (after its start-of-scan marker).
inline std::string CutInsideScanData(const std::string& jpeg) {
  const std::size_t scan = jpeg.find("\xFF\xDA");
  if (scan == std::string::npos) throw std::runtime_error("no scan data");
  return jpeg.substr(0, (scan + jpeg.size()) / 2);
}

}  // namespace vellumine::testing
