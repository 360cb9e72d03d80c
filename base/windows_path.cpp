/*
 * Splits Windows path text into a form, a root and a list of names, and does the rest on those
 * parts without touching the disk. parse() keeps names as written; normalised() and
 * resolvedAgainst() remove dot names and trailing dots and spaces and set normal_, which lets
 * comparisons skip that work. Methods that derive a path return a changed copy. text() joins the
 * parts again with backslashes, and key() folds its case.
 */
#include "base/windows_path.h"

#include <algorithm>

#include "base/text.h"

namespace qm::paths {
namespace {

// The separators matter to nameProblem(), which gets a raw name; parse() has already split on
// them.
constexpr std::string_view kForbiddenInNames = "<>:\"/\\|?*";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The cast matters where char is signed: bytes of non-ASCII UTF-8 letters would be negative and
// count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Takes the next name off the front of `rest`, with the separators before and after it.
std::string_view takeName(std::string_view& rest) {
  while (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !isSeparator(rest[end])) ++end;
  const std::string_view name = rest.substr(0, end);
  // The separator after the name stays in `rest` and is skipped by the next call. When only
  // separators are left, the name comes back empty.
  rest.remove_prefix(end);
  return name;
}

bool equalUpToCase(std::string_view a, std::string_view b) {
  // Most names differ in their bytes or not at all; folding only where they differ keeps
  // comparisons of long lists cheap.
  return a == b || text::equalsIgnoreCase(a, b);
}

}  // namespace

// --- Names ------------------------------------------------------------------------------------

std::string_view withoutTrailingDotsAndSpaces(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

// An extension does not free a reserved name: "nul.txt" and "con .log" both count. Only the digits
// 1 to 9 are matched, so "COM1" is a device name and "COM10" is not.
bool isDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string folded;
  for (const char c : base) folded += upper(c);
  if (folded == "CON" || folded == "PRN" || folded == "AUX" || folded == "NUL") return true;
  return folded.size() == 4 && (folded.starts_with("COM") || folded.starts_with("LPT")) &&
         folded[3] >= '1' && folded[3] <= '9';
}

// Reports the first problem in a fixed order. The empty test must come before name.back(), and the
// dot names before the trailing-dot test, which would otherwise claim them.
std::optional<NameProblem> nameProblem(std::string_view name) {
  if (name.empty()) return NameProblem::empty;
  if (name == "." || name == "..") return NameProblem::dotName;
  if (std::any_of(name.begin(), name.end(), isControl)) return NameProblem::controlCharacter;
  if (name.find_first_of(kForbiddenInNames) != std::string_view::npos) {
    return NameProblem::forbiddenCharacter;
  }
  if (name.back() == '.' || name.back() == ' ') return NameProblem::trailingDotOrSpace;
  if (isDeviceName(name)) return NameProblem::deviceName;
  return std::nullopt;
}

// Expects the name for which nameProblem() gave this problem: for forbiddenCharacter, a name
// without such a character would make substr() throw.
std::string nameProblemText(NameProblem problem, std::string_view name) {
  const std::string quoted = "«" + std::string(name) + "»";
  switch (problem) {
    case NameProblem::empty:
      return "пустое имя";
    case NameProblem::dotName:
      return "недопустимое имя " + quoted;
    case NameProblem::controlCharacter:
      return "управляющий символ в имени";
    case NameProblem::forbiddenCharacter: {
      const std::size_t at = name.find_first_of(kForbiddenInNames);
      return "символ «" + std::string(name.substr(at, 1)) + "» недопустим в именах Windows";
    }
    case NameProblem::trailingDotOrSpace:
      return "имя " + quoted + " оканчивается точкой или пробелом";
    case NameProblem::deviceName:
      return quoted + " — имя устройства Windows";
  }
  return "недопустимое имя " + quoted;
}

std::string withTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// --- Parsing ----------------------------------------------------------------------------------

WindowsPath WindowsPath::parse(std::string_view text) {
  WindowsPath path;
  std::string_view rest = text;
  // Two leading separators must be tested before one, or a network path would be taken for a
  // rooted one.
  if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
    rest.remove_prefix(2);
    const std::string_view server = takeName(rest);
    path.form_ = server == "?" || server == "." ? PathForm::device : PathForm::network;
    path.root_ = "\\\\";
    path.root_ += server;
    if (path.form_ == PathForm::network) {
      // The share belongs to the root, so ".." cannot climb above it: "\\srv\docs\a" has the root
      // "\\srv\docs" and the single name "a".
      const std::string_view share = takeName(rest);
      if (!share.empty()) {
        path.root_ += '\\';
        path.root_ += share;
      }
    }
  } else if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
    path.root_ = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
    // "C:\a" is absolute, while "C:a" and a bare "C:" depend on the drive's current folder.
    path.form_ = !rest.empty() && isSeparator(rest.front()) ? PathForm::driveAbsolute
                                                             : PathForm::driveRelative;
  } else if (!rest.empty() && isSeparator(rest.front())) {
    path.form_ = PathForm::rooted;
  }
  while (!rest.empty()) {
    const std::string_view name = takeName(rest);
    // Trailing separators yield one empty name, which must not become a part of the path.
    if (!name.empty()) path.names_.emplace_back(name);
  }
  // Names exist only if the text is not empty, which makes back() valid. A bare root such as "C:\"
  // does not count as ending with a separator.
  path.endsWithSeparator_ = !path.names_.empty() && isSeparator(text.back());
  return path;
}

char WindowsPath::drive() const {
  const bool hasDrive = form_ == PathForm::driveAbsolute || form_ == PathForm::driveRelative;
  return hasDrive ? upper(root_.front()) : '\0';
}

// Rooted paths lack a drive and drive-relative ones a starting folder, so neither counts; device
// paths are left out as well.
bool WindowsPath::isAbsolute() const {
  return form_ == PathForm::driveAbsolute || form_ == PathForm::network;
}

bool WindowsPath::hasDotNames() const {
  return std::any_of(names_.begin(), names_.end(),
                     [](const std::string& name) { return name == "." || name == ".."; });
}

// --- Normalising and resolving -------------------------------------------------------------------

WindowsPath WindowsPath::normalised() const {
  if (normal_) return *this;
  WindowsPath result = *this;
  result.names_.clear();
  // Only these forms can hold a ".." that nothing before it in the path takes away.
  const bool keepsUnresolvedParents = form_ == PathForm::relative || form_ == PathForm::driveRelative;
  for (const std::string& name : names_) {
    if (name == ".") continue;
    if (name == "..") {
      // A kept ".." must not be cancelled by the next one: "a\..\..\..\b" becomes "..\..\b". Under
      // an absolute root the surplus is dropped, so "C:\a\..\..\b" becomes "C:\b".
      if (!result.names_.empty() && result.names_.back() != "..") {
        result.names_.pop_back();
      } else if (keepsUnresolvedParents) {
        result.names_.push_back(name);
      }
      continue;
    }
    const std::string_view kept = withoutTrailingDotsAndSpaces(name);
    // A name made only of dots and spaces, such as "...", is kept whole, since stripping it would
    // leave an empty name.
    result.names_.emplace_back(kept.empty() ? std::string_view(name) : kept);
  }
  result.endsWithSeparator_ = endsWithSeparator_ && !result.names_.empty();
  result.normal_ = true;
  return result;
}

// Gives a drive-absolute path, or nothing when the text cannot name a place on a drive. The
// current folder's names are taken over unchecked and the result is marked normal, so
// currentFolder should already be normalised.
std::optional<WindowsPath> WindowsPath::resolvedAgainst(const WindowsPath& currentFolder) const {
  if (form_ == PathForm::network || form_ == PathForm::device) return std::nullopt;
  if (form_ == PathForm::relative && names_.empty()) return std::nullopt;  // an empty text

  WindowsPath result;
  result.form_ = PathForm::driveAbsolute;
  if (form_ == PathForm::driveAbsolute || form_ == PathForm::driveRelative) {
    result.root_ = std::string{drive(), ':'};
    // A drive's own current folder is known only for the drive the program is on.
    if (form_ == PathForm::driveRelative && drive() == currentFolder.drive()) {
      result.names_ = currentFolder.names_;
    }
  } else {
    if (currentFolder.form_ != PathForm::driveAbsolute) return std::nullopt;
    result.root_ = std::string{currentFolder.drive(), ':'};
    // A rooted path borrows only the drive: with the current folder "C:\w", "\x" becomes "C:\x"
    // and "x" becomes "C:\w\x".
    if (form_ == PathForm::relative) result.names_ = currentFolder.names_;
  }

  for (const std::string& name : names_) {
    if (name == ".") continue;
    if (name == "..") {
      // At the root ".." has nothing to take away and is ignored.
      if (!result.names_.empty()) result.names_.pop_back();
      continue;
    }
    if (std::any_of(name.begin(), name.end(), isControl)) return std::nullopt;
    // The colon is among these, so a name like "a:b" is refused here, though normalised() lets it
    // through.
    if (name.find_first_of(kForbiddenInNames) != std::string::npos) return std::nullopt;
    const std::string_view kept = withoutTrailingDotsAndSpaces(name);
    // Stricter than normalised(): a name such as "..." makes the whole path fail.
    if (kept.empty()) return std::nullopt;
    result.names_.emplace_back(kept);
  }
  result.endsWithSeparator_ = endsWithSeparator_ && !result.names_.empty();
  result.normal_ = true;
  return result;
}

// --- Parts ------------------------------------------------------------------------------------

WindowsPath WindowsPath::parent() const {
  WindowsPath result = *this;
  if (!result.names_.empty()) result.names_.pop_back();
  result.endsWithSeparator_ = false;
  return result;
}

// The name is added as one part and not split at separators, so it should be a single name. It may
// be ".." or end in a dot, hence the cleared normal_.
WindowsPath WindowsPath::child(std::string_view name) const {
  WindowsPath result = *this;
  result.names_.emplace_back(name);
  result.endsWithSeparator_ = false;
  result.normal_ = false;
  return result;
}

WindowsPath WindowsPath::truncated(std::size_t count) const {
  WindowsPath result = *this;
  // A count at or past the number of names returns the path as it is, trailing separator flag
  // included.
  if (count < result.names_.size()) {
    result.names_.resize(count);
    result.endsWithSeparator_ = false;
  }
  return result;
}

// From the outermost folder to the path itself, without the root: "C:\a\b" gives "C:\a" and
// "C:\a\b", the order in which folders have to be created.
std::vector<WindowsPath> WindowsPath::levels() const {
  std::vector<WindowsPath> result;
  result.reserve(names_.size());
  for (std::size_t count = 1; count <= names_.size(); ++count) {
    // truncated() leaves the last, full level unchanged, so its separator flag is cleared here.
    result.push_back(truncated(count).withoutTrailingSeparator());
  }
  return result;
}

WindowsPath WindowsPath::withoutTrailingSeparator() const {
  WindowsPath result = *this;
  result.endsWithSeparator_ = false;
  return result;
}

// The trailing separator flag is not written out: "C:\a\" comes back as "C:\a", while the root
// "C:\" keeps its backslash as part of the form.
std::string WindowsPath::text() const {
  std::string result;
  switch (form_) {
    case PathForm::relative:
      break;
    case PathForm::rooted:
      result += '\\';
      break;
    // No backslash after the colon, since adding one would turn "C:a" into the absolute "C:\a".
    case PathForm::driveRelative:
      result = root_;
      break;
    case PathForm::driveAbsolute:
      result = root_;
      result += '\\';
      break;
    case PathForm::network:
    case PathForm::device:
      result = root_;
      if (!names_.empty()) result += '\\';
      break;
  }
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (i > 0) result += '\\';
    result += names_[i];
  }
  return result;
}

// Built from the names as they stand, so paths should be normalised first if different spellings
// of one place are to share a key.
std::string WindowsPath::key() const { return text::foldCase(text()); }

// --- Comparing --------------------------------------------------------------------------------

// Comparisons normalise only what is not normal yet: lists of protected folders are normalised
// once and compared with many paths.
bool WindowsPath::sameAs(const WindowsPath& other) const {
  // Declared outside the conditionals so that the references below can outlive them; a path that
  // is already normal is used in place, without a copy.
  WindowsPath normalA, normalB;
  const WindowsPath& a = normal_ ? *this : (normalA = normalised());
  const WindowsPath& b = other.normal_ ? other : (normalB = other.normalised());
  return a.form_ == b.form_ && equalUpToCase(a.root_, b.root_) &&
         a.names_.size() == b.names_.size() &&
         std::equal(a.names_.begin(), a.names_.end(), b.names_.begin(), equalUpToCase);
}

// A path contains itself. Whole names are compared, so "C:\a" contains "C:\A\b" but not "C:\ab".
// The size test must precede std::equal, which reads as many names from b as a has.
bool WindowsPath::contains(const WindowsPath& inner) const {
  WindowsPath normalA, normalB;
  const WindowsPath& a = normal_ ? *this : (normalA = normalised());
  const WindowsPath& b = inner.normal_ ? inner : (normalB = inner.normalised());
  return a.form_ == b.form_ && equalUpToCase(a.root_, b.root_) &&
         a.names_.size() <= b.names_.size() &&
         std::equal(a.names_.begin(), a.names_.end(), b.names_.begin(), equalUpToCase);
}

}  // namespace qm::paths
