#include "lib/emit/dependencies.h"

#include <set>
#include <string_view>

#include "lib/emit/messages.h"
#include "support/format_string.h"

namespace emit {
namespace {

// Bytes that end a name in Ninja's depfile reader, which has no escape for
// them, and "%" and "=", which turn a make rule into a pattern rule or a
// variable. (Tabs and the other control bytes end a name in Ninja too.)
constexpr std::string_view kUnreadable = "\"&';<>?^`|*%=";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A "(" that make takes as the start of ARCHIVE(MEMBER): one that no ")"
// follows in this name (make then looks for it in the next names), or a name
// that ends with ")" after a "(".
bool ReadsAsArchiveMember(const std::string& path) {
  const std::size_t open = path.rfind('(');
  if (open == std::string::npos) return false;
  return path.find(')', open) == std::string::npos || path.back() == ')';
}

// The colon of a drive letter, "C:\" or "C:/" at the start: make built for
// Windows takes it as part of the name, as Ninja does everywhere, so files
// written on Windows keep it as it is.
bool IsDriveColon(const std::string& path, std::size_t i) {
#ifdef _WIN32
  const auto letter = static_cast<unsigned char>(path[0]);
  return i == 1 && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && path.size() > 2 &&
         (path[2] == '\\' || path[2] == '/');
#else
  (void)path;
  (void)i;
  return false;
#endif
}

std::string MakeEscaped(const std::string& path) {
  std::string text;
  std::size_t backslashes = 0;  // those just written, doubled before a space
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == ' ') {
      text.append(backslashes + 1, '\\');
    } else if (c == '#' || (c == ':' && !IsDriveColon(path, i))) {
      text += '\\';
    } else if (c == '$') {
      text += '$';
    }
    text += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return text;
}

bool Writable(const std::vector<std::string>& paths, std::string* reason) {
  for (const std::string& path : paths) {
    *reason = PathUnreadableReason(path);
    if (!reason->empty()) return false;
  }
  return true;
}

}  // namespace

std::string PathUnreadableReason(const std::string& path) {
  const char* p = path.c_str();
  if (path.find_first_of("\r\n") != std::string::npos) return support::FormatString(msg::kNewlineInPath, p);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsControl(c)) return support::FormatString(msg::kUnreadableByte, p, static_cast<unsigned>(c));
    if (kUnreadable.find(path[i]) != std::string_view::npos) {
      return support::FormatString(msg::kUnreadableCharacter, p, c);
    }
    // make halves the backslashes before these, Ninja takes one away.
    if (c == '\\' && i + 1 < path.size() && (path[i + 1] == ':' || path[i + 1] == '#' || path[i + 1] == '$')) {
      return support::FormatString(msg::kUnreadableAfterBackslash, p, path[i + 1]);
    }
  }
  if (path.empty()) return {};
  // A last ":" reads as the end of a target; a last "\" escapes the space or
  // line break that follows it.
  if (path.back() == ':' || path.back() == '\\') return support::FormatString(msg::kUnreadableEnd, p, path.back());
  if (path.front() == '~') return support::FormatString(msg::kHomeFolderFirst, p);
  const std::size_t bracket = path.find('[');
  if (bracket != std::string::npos && path.find(']', bracket) != std::string::npos) {
    return support::FormatString(msg::kWildcardBrackets, p);
  }
  if (ReadsAsArchiveMember(path)) return support::FormatString(msg::kArchiveMember, p);
  return {};
}

bool DependencyText(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites,
                    std::string* text, std::string* reason) {
  if (!Writable(targets, reason) || !Writable(prerequisites, reason)) return false;
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& p : prerequisites) {
    if (seen.insert(p).second) unique.push_back(p);
  }
  text->clear();
  // Appended piece by piece: GCC 12 at -O3 warns falsely on `"..." + string`.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i != 0) *text += ' ';
    *text += MakeEscaped(targets[i]);
  }
  *text += ':';
  for (const std::string& p : unique) {
    *text += " \\\n  ";
    *text += MakeEscaped(p);
  }
  *text += '\n';
  for (const std::string& p : unique) {
    *text += '\n';
    *text += MakeEscaped(p);
    *text += ":\n";
  }
  return true;
}

}  // namespace emit
