// The registry of the in-memory machine: five root trees of keys with typed values.

#include "platform/memory/memory_state.h"

#include "base/text.h"

namespace qm::platform {
namespace {

// dumpRegistry prints the roots in this order.
constexpr RegistryRoot kRoots[] = {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser,
                                   RegistryRoot::LocalMachine, RegistryRoot::Users,
                                   RegistryRoot::CurrentConfig};

// A string value as the registry hands it out: up to its first NUL.
std::string upToFirstNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// The bytes in hexadecimal, so that a dump tells two values apart by their contents.
std::string hexBytes(const std::string& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    // char may be signed, so the cast is needed before shifting: byte 0xAB must index 10 and 11,
    // giving "ab", and not a negative position.
    text += kDigits[static_cast<unsigned char>(byte) >> 4];
    text += kDigits[static_cast<unsigned char>(byte) & 0x0F];
  }
  return text;
}

// The fields change meaning with the type: for Binary and Other, text holds raw bytes, and for
// Other, number holds the registry's type number instead of a value.
std::string describe(const RegistryValue& value) {
  switch (value.type) {
    case RegistryValueType::String:
      return "REG_SZ \"" + value.text + "\"";
    case RegistryValueType::ExpandString:
      return "REG_EXPAND_SZ \"" + value.text + "\"";
    case RegistryValueType::Dword:
      return "REG_DWORD " + std::to_string(value.number);
    case RegistryValueType::Binary:
      return "REG_BINARY " + std::to_string(value.text.size()) + " bytes " + hexBytes(value.text);
    case RegistryValueType::Other:
      return "type " + std::to_string(value.number) + ", " + std::to_string(value.text.size()) +
             " bytes " + hexBytes(value.text);
  }
  return "";
}

constexpr std::uint32_t kTextType = 1;            // REG_SZ
constexpr std::uint32_t kExpandableTextType = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t kBinaryType = 3;          // REG_BINARY
constexpr std::uint32_t kNumberType = 4;          // REG_DWORD

// A text as the registry stores it: UTF-16, little-endian, with its ending NUL.
std::string storedText(const std::string& text) {
  std::string bytes;
  // "AB" becomes 41 00 42 00 00 00, and an empty text becomes just the two zero bytes of the NUL.
  for (const char16_t unit : text::toUtf16(text)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  bytes.append(2, '\0');
  return bytes;
}

// The way back from valueOfStoredForm. Together they keep bytes intact: what writeStoredValue
// takes in, readStoredValue gives out with the same type and contents.
StoredValue storedFormOf(const RegistryValue& value) {
  switch (value.type) {
    case RegistryValueType::String:
      return {kTextType, storedText(value.text)};
    case RegistryValueType::ExpandString:
      return {kExpandableTextType, storedText(value.text)};
    case RegistryValueType::Dword: {
      std::string bytes;
      // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
      for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value.number >> shift);
      return {kNumberType, bytes};
    }
    case RegistryValueType::Binary:
      return {kBinaryType, value.text};
    case RegistryValueType::Other:
      break;
  }
  return {value.number, value.text};
}

// The text of stored bytes that the string kinds hold exactly: UTF-16 with one ending NUL and
// none before it. Nothing for any other bytes.
std::optional<std::string> exactText(const std::string& bytes) {
  // The size must be tested first, since with fewer than two bytes the subtraction would wrap
  // round and substr would throw.
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes.substr(bytes.size() - 2) != std::string(2, '\0')) {
    return std::nullopt;
  }
  std::u16string units;
  // Stops before the last two bytes, the ending NUL, so a zero unit met in the loop lies inside
  // the text.
  for (std::size_t at = 0; at + 2 < bytes.size(); at += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                            static_cast<unsigned char>(bytes[at + 1]) << 8);
    if (unit == 0) return std::nullopt;
    units += unit;
  }
  std::string text = text::fromUtf16(units);
  // Converting back must give the same bytes. This refuses units that do not survive the
  // conversion, as may happen with half a surrogate pair.
  if (storedText(text) != bytes) return std::nullopt;
  return text;
}

// Chooses a typed kind only if that kind can reproduce the bytes exactly. Text with an odd number
// of bytes, or a number that is not 4 bytes long, reaches the last line and is kept as Other with
// its original type number. readString and readDword then find no value of their kind.
RegistryValue valueOfStoredForm(const StoredValue& stored) {
  if (stored.type == kTextType || stored.type == kExpandableTextType) {
    if (const std::optional<std::string> text = exactText(stored.bytes)) {
      return stored.type == kTextType ? RegistryValue::string(*text) : RegistryValue::expandString(*text);
    }
  } else if (stored.type == kNumberType && stored.bytes.size() == 4) {
    std::uint32_t number = 0;
    // Starts at the highest byte: 04 03 02 01 grows from 0x01 to 0x0102 and ends as 0x01020304.
    for (int at = 3; at >= 0; --at) number = number << 8 | static_cast<unsigned char>(stored.bytes[at]);
    return RegistryValue::dword(number);
  } else if (stored.type == kBinaryType) {
    return RegistryValue::binary(stored.bytes);
  }
  return {RegistryValueType::Other, stored.bytes, stored.type};
}

// A key gets a line of its own only when it holds nothing; otherwise it shows through the paths of
// its values and subkeys. The binding called nameKey hides the function of that name inside the
// loops.
void dumpKey(const Key& key, const std::string& path, std::vector<std::string>& lines) {
  if (key.values.empty() && key.subkeys.empty()) lines.push_back(path);
  for (const auto& [nameKey, value] : key.values) {
    lines.push_back(path + " : " + value.name + " = " + describe(value.value));
  }
  for (const auto& [nameKey, subkey] : key.subkeys) {
    dumpKey(*subkey, path + "\\" + subkey->name, lines);
  }
}

}  // namespace

// Builds the path that registry faults are matched against: the root's name and the levels, joined
// by backslashes and folded together. As it starts from split levels, doubled separators in the
// caller's path make no difference.
std::string MemorySystem::State::registryPathKey(RegistryRoot root,
                                                 const std::vector<std::string>& levels) const {
  std::string path = registryRootName(root);
  for (const std::string& level : levels) path += "\\" + level;
  return nameKey(path);
}

// Finds a key without creating anything. Denial is inherited, so one marked key on the way from
// the root denies all below it. writeDenied may be null when the caller only reads, and it is left
// untouched when the key is missing, so callers set it to false beforehand.
Key* MemorySystem::State::findKey(RegistryRoot rootKey, const std::vector<std::string>& levels,
                                  bool* writeDenied) {
  Key* key = &root(rootKey);
  bool denied = key->writeDenied;
  for (const std::string& level : levels) {
    const auto found = key->subkeys.find(nameKey(level));
    if (found == key->subkeys.end()) return nullptr;
    key = found->second.get();
    denied = denied || key->writeDenied;
  }
  if (writeDenied) *writeDenied = denied;
  return key;
}

// Walks like findKey but creates the levels that are missing. Returns nullptr when the key itself
// or any key above it is denied, which storeValue turns into a failed write.
Key* MemorySystem::State::openForWrite(RegistryRoot rootKey,
                                       const std::vector<std::string>& levels) {
  Key* key = &root(rootKey);
  bool denied = key->writeDenied;
  for (const std::string& level : levels) {
    std::unique_ptr<Key>& child = key->subkeys[nameKey(level)];
    if (!child) {
      // Creating a subkey needs write access to its parent.
      if (denied) {
        // The lookup has already added an empty slot. It must go again, because findKey and the
        // dump dereference the subkeys they meet.
        key->subkeys.erase(nameKey(level));
        return nullptr;
      }
      child = std::make_unique<Key>();
      // The map key is folded, so the name keeps the spelling of whoever created the key.
      child->name = level;
    }
    key = child.get();
    denied = denied || key->writeDenied;
  }
  return denied ? nullptr : key;
}

bool MemorySystem::openKey(RegistryRoot root, const std::string& keyPath, KeyAccess access,
                           bool createMissing) {
  // The methods below start the same way. splitKeyPath refuses a path with a leading separator,
  // and only after that test may *levels be used to ask for faults. An empty path gives no levels
  // and stands for the root itself.
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::OpenKey, state_->registryPathKey(root, *levels))) {
    return false;
  }
  if (createMissing) {
    bool denied = false;
    // For a key that exists only the access matters. A missing one goes through openForWrite even
    // when Read is asked for, because creating it needs write access above it.
    if (state_->findKey(root, *levels, &denied)) return access == KeyAccess::Read || !denied;
    return state_->openForWrite(root, *levels) != nullptr;
  }
  bool denied = false;
  return state_->findKey(root, *levels, &denied) && (access == KeyAccess::Read || !denied);
}

std::optional<std::string> MemorySystem::readString(RegistryRoot root, const std::string& keyPath,
                                                    const std::string& valueName) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::ReadString, state_->registryPathKey(root, *levels))) {
    return std::nullopt;
  }
  Key* key = state_->findKey(root, *levels, nullptr);
  if (!key) return std::nullopt;
  const auto found = key->values.find(nameKey(valueName));
  if (found == key->values.end()) return std::nullopt;
  const RegistryValue& value = found->second.value;
  // A value kept as Other is refused here, even if its type number is that of a string.
  if (value.type != RegistryValueType::String && value.type != RegistryValueType::ExpandString) {
    return std::nullopt;
  }
  // writeString stores its data whole, so a text with a NUL after "ab" is kept in full but read
  // here as "ab".
  return upToFirstNul(value.text);
}

std::optional<std::uint32_t> MemorySystem::readDword(RegistryRoot root, const std::string& keyPath,
                                                     const std::string& valueName) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::ReadDword, state_->registryPathKey(root, *levels))) {
    return std::nullopt;
  }
  Key* key = state_->findKey(root, *levels, nullptr);
  if (!key) return std::nullopt;
  const auto found = key->values.find(nameKey(valueName));
  // Nothing is converted: a string value "5" is not a number.
  if (found == key->values.end() || found->second.value.type != RegistryValueType::Dword) {
    return std::nullopt;
  }
  return found->second.value.number;
}

namespace {

// Accepts the result of openForWrite as it is: a null key means that the write was refused.
bool storeValue(Key* key, const std::string& valueName, const RegistryValue& value) {
  if (!key) return false;
  NamedValue& slot = key->values[nameKey(valueName)];
  // The first spelling stays: after writing "Path" and then "PATH", one value remains, named
  // "Path", with the newer data.
  if (slot.name.empty()) slot.name = valueName;
  slot.value = value;
  return true;
}

}  // namespace

bool MemorySystem::writeString(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName, const std::string& data) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::WriteString, state_->registryPathKey(root, *levels))) {
    return false;
  }
  // Keys missing on the path are created along the way. The fault test comes earlier, so a write
  // that fails by plan creates none.
  return storeValue(state_->openForWrite(root, *levels), valueName, RegistryValue::string(data));
}

bool MemorySystem::writeDword(RegistryRoot root, const std::string& keyPath,
                              const std::string& valueName, std::uint32_t data) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::WriteDword, state_->registryPathKey(root, *levels))) {
    return false;
  }
  return storeValue(state_->openForWrite(root, *levels), valueName, RegistryValue::dword(data));
}

bool MemorySystem::valueExists(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::ValueExists, state_->registryPathKey(root, *levels))) {
    return false;
  }
  Key* key = state_->findKey(root, *levels, nullptr);
  // A missing key and a missing value give the same answer.
  return key && key->values.count(nameKey(valueName)) > 0;
}

bool MemorySystem::keyExists(RegistryRoot root, const std::string& keyPath) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::KeyExists, state_->registryPathKey(root, *levels))) {
    return false;
  }
  return state_->findKey(root, *levels, nullptr) != nullptr;
}

// Reports nothing: with a malformed path, a planned fault, a missing key or a denied one, the
// registry simply stays as it was.
void MemorySystem::deleteValue(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::DeleteValue, state_->registryPathKey(root, *levels))) {
    return;
  }
  bool denied = false;
  Key* key = state_->findKey(root, *levels, &denied);
  if (key && !denied) key->values.erase(nameKey(valueName));
}

// Deletes a key with what it holds, or, onlyWhenEmpty, only a key that holds nothing. True when
// the key is gone, also when it was never there.
bool MemorySystem::deleteKeyOf(RegistryRoot root, const std::string& keyPath, Operation operation,
                               bool onlyWhenEmpty) {
  const auto levels = splitKeyPath(keyPath);
  // A root cannot be deleted, and the empty test also protects the iterator arithmetic below,
  // which needs at least one level.
  if (!levels || levels->empty() || state_->faults->matches(operation, state_->registryPathKey(root, *levels))) {
    return false;
  }
  // The search stops one level short, because a key is removed from its parent's map. For
  // Software\App\Run the parent levels are Software and App.
  std::vector<std::string> parentLevels(levels->begin(), levels->end() - 1);
  bool denied = false;
  Key* parent = state_->findKey(root, parentLevels, &denied);
  if (!parent) return true;
  const auto found = parent->subkeys.find(nameKey(levels->back()));
  // Absence is settled before access, so a missing key under a denied parent still counts as gone.
  if (found == parent->subkeys.end()) return true;
  const Key& key = *found->second;
  // denied covers the keys from the root down to the parent; the key's own mark has to be asked
  // separately.
  if (denied || key.writeDenied) return false;
  if (onlyWhenEmpty && (!key.values.empty() || !key.subkeys.empty())) return false;
  // The parent's map owns the key, so this destroys the whole subtree, and the reference key must
  // not be used afterwards.
  parent->subkeys.erase(found);
  return true;
}

bool MemorySystem::deleteKey(RegistryRoot root, const std::string& keyPath) {
  return deleteKeyOf(root, keyPath, Operation::DeleteKey, false);
}

bool MemorySystem::deleteEmptyKey(RegistryRoot root, const std::string& keyPath) {
  return deleteKeyOf(root, keyPath, Operation::DeleteEmptyKey, true);
}

// Answers to the same ReadStoredValue fault as readStoredValue, so one planned fault stops both
// the listing and the reading.
std::optional<std::vector<std::string>> MemorySystem::valueNames(RegistryRoot root,
                                                                const std::string& keyPath) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::ReadStoredValue, state_->registryPathKey(root, *levels))) {
    return std::nullopt;
  }
  Key* key = state_->findKey(root, *levels, nullptr);
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  // The map's keys are folded; value.name has the spelling to show.
  for (const auto& [nameKey, value] : key->values) names.push_back(value.name);
  return names;
}

std::optional<StoredValue> MemorySystem::readStoredValue(RegistryRoot root,
                                                         const std::string& keyPath,
                                                         const std::string& valueName) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::ReadStoredValue, state_->registryPathKey(root, *levels))) {
    return std::nullopt;
  }
  Key* key = state_->findKey(root, *levels, nullptr);
  if (!key) return std::nullopt;
  const auto found = key->values.find(nameKey(valueName));
  if (found == key->values.end()) return std::nullopt;
  // The bytes are built from the typed value at each call, so a text written by writeString
  // arrives here as UTF-16 with its ending NUL.
  return storedFormOf(found->second.value);
}

bool MemorySystem::writeStoredValue(RegistryRoot root, const std::string& keyPath,
                                    const std::string& valueName, const StoredValue& value) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels ||
      state_->faults->matches(Operation::WriteStoredValue, state_->registryPathKey(root, *levels))) {
    return false;
  }
  // The bytes are turned into a typed value first, so well-formed text stored here can be read
  // with readString.
  return storeValue(state_->openForWrite(root, *levels), valueName, valueOfStoredForm(value));
}

// --- Setting up and looking at the registry ---------------------------------------------------

void MemorySystem::setRegistryValue(RegistryRoot root, const std::string& keyPath,
                                    const std::string& valueName, const RegistryValue& value) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels) return;
  // Makes the path regardless of faults and denial, so findKey below finds the key.
  addRegistryKey(root, keyPath);
  storeValue(state_->findKey(root, *levels, nullptr), valueName, value);
}

// Unlike openForWrite, it asks for no write access, so keys can be set up below a denied one.
// Existing keys are left as they are.
void MemorySystem::addRegistryKey(RegistryRoot root, const std::string& keyPath) {
  const auto levels = splitKeyPath(keyPath);
  if (!levels) return;
  Key* key = &state_->root(root);
  for (const std::string& level : *levels) {
    std::unique_ptr<Key>& child = key->subkeys[nameKey(level)];
    if (!child) {
      child = std::make_unique<Key>();
      child->name = level;
    }
    key = child.get();
  }
}

// Gives the value as it is kept, without asking faults and without cutting a string at its first
// NUL.
std::optional<RegistryValue> MemorySystem::registryValue(RegistryRoot root,
                                                         const std::string& keyPath,
                                                         const std::string& valueName) const {
  const auto levels = splitKeyPath(keyPath);
  if (!levels) return std::nullopt;
  Key* key = state_->findKey(root, *levels, nullptr);
  if (!key) return std::nullopt;
  const auto found = key->values.find(nameKey(valueName));
  if (found == key->values.end()) return std::nullopt;
  return found->second.value;
}

std::string MemorySystem::dumpRegistry() const {
  std::vector<std::string> lines;
  for (RegistryRoot root : kRoots) {
    const Key& rootKey = state_->root(root);
    const std::string rootName = registryRootName(root);
    // The roots' own values are printed here and not through dumpKey, which would add a line for
    // each empty root.
    for (const auto& [nameKey, value] : rootKey.values) {
      lines.push_back(rootName + " : " + value.name + " = " + describe(value.value));
    }
    for (const auto& [nameKey, subkey] : rootKey.subkeys) {
      dumpKey(*subkey, rootName + "\\" + subkey->name, lines);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The mark holds for the key and everything below it, since findKey and openForWrite collect it on
// their way down. An empty path marks the whole root. Reading is not affected.
void MemorySystem::denyRegistryWrites(RegistryRoot root, const std::string& keyPath) {
  addRegistryKey(root, keyPath);
  if (const auto levels = splitKeyPath(keyPath)) {
    // addRegistryKey has just made sure of the key, so the result needs no null check.
    state_->findKey(root, *levels, nullptr)->writeDenied = true;
  }
}

}  // namespace qm::platform
