#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellumine {

// The profile (INI) file: "[Section]" lines, each followed by "Key=Value" lines. Section and key
// names are matched ignoring ASCII letter case and surrounding blanks; the first match counts.

// A settings file larger than this was not written by the program: it is neither read (only its
// first bytes are looked at) nor rewritten.
inline constexpr std::uint64_t kMaxProfileFileBytes = std::uint64_t(4) << 20;

// The whole number stored under section/key. A missing file, section or key, a file larger than
// kMaxProfileFileBytes, or a value that is not a whole number gives `defaultValue`; reading never
// throws. Values are decimal with an optional sign ("-1"), or hexadecimal after a leading "0x"
// ("0x2F"); a value outside 32 bits is not a whole number.
int ReadProfileInt(const std::string& path, const std::string& section, const std::string& key,
                   int defaultValue);

// The text stored under section/key, without the blanks around it; nullopt when the file,
// section or key is missing.
std::optional<std::string> ReadProfileString(const std::string& path, const std::string& section,
                                             const std::string& key);

// Raised when the profile file cannot be written; what() is "Unable to write to <path>".
class ProfileWriteError : public std::runtime_error {
 public:
  explicit ProfileWriteError(const std::string& path);
};

// Whether the settings file at `path` is ours to rewrite: it does not exist yet, or it is a
// regular file of at most kMaxProfileFileBytes whose permission bits let this process's user
// write it (the owner's bits when the user owns it, else the group's when one of the user's
// groups owns it, else the others'). The bits decide even for root, who could write anything: a
// file marked read-only, or another user's file, is left as it is.
bool ProfileMayBeRewritten(const std::string& path);

// Stores `value` in decimal under section/key. Every other section, key, comment and line keeps
// its text and place; an existing key's line is replaced, a new key goes after the last line of
// its section, a new section at the end of the file, which is created when missing. The file is
// written beside itself under a temporary name and renamed over the old one, so a failure leaves
// it as it was. A file that is not ours to rewrite (ProfileMayBeRewritten) is left untouched and
// false returned; true once written. Throws ProfileWriteError when writing fails.
bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& key,
                     int value);

// Whether `value` reads back as written: no line end in it and no blank at either end.
bool IsProfileValue(std::string_view value);

// Stores `value` as text under section/key, as WriteProfileInt does. A value that would not read
// back as written (IsProfileValue false) raises std::invalid_argument and writes nothing; a file
// that is not ours to rewrite is left untouched and false returned.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace vellumine
