/*
 * Builds the text of a make dependency file: paths are first checked for line breaks,
 * prerequisites are reduced to their first occurrences, and each path is escaped by MakeEscaped as
 * it is appended.
 */
#include "emit/dependencies.h"

#include <set>

#include "emit/messages.h"
#include "support/format_string.h"

namespace emit {
namespace {

std::string MakeEscaped(const std::string& path) {
  std::string text;
  std::size_t backslashes = 0;  // those just written, doubled before a blank
  for (const char c : path) {
    if (c == ' ' || c == '\t') {
      text.append(backslashes + 1, '\\');
    } else if (c == '#') {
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
    if (path.find_first_of("\r\n") != std::string::npos) {
      *reason = support::FormatString(msg::kNewlineInPath, path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

bool DependencyText(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites,
                    std::string* text, std::string* reason) {
  // Validated before *text is cleared, so a failed call leaves *text as it was.
  if (!Writable(targets, reason) || !Writable(prerequisites, reason)) return false;
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& p : prerequisites) {
    // A std::set keeps only the first of duplicate prerequisites, in the given order; targets are
    // not deduplicated.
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
