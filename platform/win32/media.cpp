// Media playback through the Media Control Interface's command strings. MCI picks the device by
// the file's extension (waveaudio for .wav, the DirectShow device for .mp3 and .wma).
//
// winmm.dll is not one of the DLLs that Windows always takes from the system folder, so an import
// of it would let a planted winmm.dll beside setup.exe (a downloads folder) be loaded before the
// program could restrict the search. It is loaded here by its full path in the system folder, on
// first use.

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cwchar>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"

namespace qm::platform {
namespace {

using MciSendStringFunction = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);

// mciSendStringW from the system folder's winmm.dll, or null when it cannot be loaded.
MciSendStringFunction mciSendStringFunction() {
  static const MciSendStringFunction function = []() -> MciSendStringFunction {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    HMODULE winmm = LoadLibraryW((std::wstring(folder) + L"\\winmm.dll").c_str());
    if (!winmm) return nullptr;
    return reinterpret_cast<MciSendStringFunction>(
        reinterpret_cast<void*>(GetProcAddress(winmm, "mciSendStringW")));
  }();
  return function;
}

// An MCI command; false when it fails or MCI is not available.
bool sendCommand(const std::wstring& command, wchar_t* answer = nullptr, UINT answerSize = 0) {
  const auto send = mciSendStringFunction();
  return send && send(command.c_str(), answer, answerSize, nullptr) == 0;
}

class MciPlayer final : public MediaPlayer {
 public:
  explicit MciPlayer(std::wstring alias) : alias_(std::move(alias)) {}
  ~MciPlayer() override { sendCommand(L"close " + alias_); }

  bool play() override { return sendCommand(L"play " + alias_); }
  bool playFromStart() override { return sendCommand(L"play " + alias_ + L" from 0"); }
  bool pause() override { return sendCommand(L"pause " + alias_); }
  std::int64_t position() override { return status(L"position"); }
  std::int64_t length() override { return status(L"length"); }

 private:
  std::int64_t status(const wchar_t* item) {
    wchar_t answer[64] = {};
    const std::wstring command = L"status " + alias_ + L" " + item;
    if (!sendCommand(command, answer, 64)) return -1;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(answer, &end, 10);
    return end == answer ? -1 : value;
  }

  std::wstring alias_;
};

}  // namespace

std::unique_ptr<MediaPlayer> WindowsSystem::openMedia(const std::string& path) {
  // Each player has an alias of its own, so that two players never close each other's device.
  static std::atomic<unsigned> playerCount{0};
  const std::wstring alias = L"quillmaker_media_" + std::to_wstring(++playerCount);
  if (!sendCommand(L"open \"" + win32::widen(path) + L"\" alias " + alias)) return nullptr;
  if (!sendCommand(L"set " + alias + L" time format milliseconds")) {
    sendCommand(L"close " + alias);
    return nullptr;
  }
  return std::make_unique<MciPlayer>(alias);
}

}  // namespace qm::platform
