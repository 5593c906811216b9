// C identifiers made from texture names, safe for any bytes.
//
// The base identifier of a name: ASCII letters, digits and "_" are kept, any
// other ASCII byte becomes "_", and each byte of 0x80 or more becomes "x" and
// its two upper-case hex digits (so the CP932 name "\x95\xC7" becomes
// "x95xC7"). A base that would be empty becomes "texture"; one that does not
// begin with a letter gets "t" in front ("1wall" -> "t1wall", "_a" -> "t_a"),
// so no name begins with a digit or with the underscore that C reserves.
// Every name declared for a texture is its base and a suffix ("wall_texels",
// "wall_WIDTH"), so a base that is a C keyword ("int") declares nothing that
// is one.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace emit {

std::string IdentifierBase(const std::string& name);

// Gives every texture of a run its unique base, in the order asked. A base
// whose own spelling or any of whose declared names (base + each suffix) is
// already taken gets "_2", "_3", ... until none is; then its names are taken.
// Names reserved beforehand (the include guard) are never given out.
class IdentifierSet {
 public:
  explicit IdentifierSet(std::vector<std::string> suffixes) : suffixes_(std::move(suffixes)) {}
  void Reserve(const std::string& name) { taken_.insert(name); }
  std::string Take(const std::string& name);

 private:
  bool IsFree(const std::string& base) const;
  std::vector<std::string> suffixes_;
  std::set<std::string> taken_;
};

}  // namespace emit
