// Cases that only the real machine can answer: what the media player makes of a real sound file,
// and the programs' COM apartment.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32/windows_system.h"
#include "tests/platform/contract_target.h"

namespace qm::platform {
namespace {

// A PCM wave file of silence: 8000 samples a second, 16 bits, one channel.
std::string silentWave(int milliseconds) {
  const std::uint32_t dataBytes = 8000u * 2u * static_cast<std::uint32_t>(milliseconds) / 1000u;
  std::string wave;
  auto put32 = [&wave](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) wave += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  auto put16 = [&wave](std::uint16_t value) {
    wave += static_cast<char>(value & 0xFF);
    wave += static_cast<char>(value >> 8);
  };
  wave += "RIFF";
  put32(36 + dataBytes);
  wave += "WAVEfmt ";
  put32(16);
  put16(1);         // PCM
  put16(1);         // one channel
  put32(8000);      // samples a second
  put32(8000 * 2);  // bytes a second
  put16(2);         // bytes a sample
  put16(16);        // bits a sample
  wave += "data";
  put32(dataBytes);
  wave.append(dataBytes, '\0');
  return wave;
}

TEST(WindowsSystem, AWaveFileOpensWithItsLength) {
  const std::unique_ptr<contract::ContractTarget> target = contract::makeContractTarget();
  // A Latin name: Wine's wave device takes the name through the ANSI code page, which under a
  // Western locale has no Cyrillic letters (the package's music always has a Latin name).
  const std::string file = joinPath(target->scratchFolder(), "setup.wav");
  ASSERT_TRUE(writeWholeFile(target->system(), file, silentWave(2000)));
  std::unique_ptr<MediaPlayer> player = target->system().openMedia(file);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->length(), 2000);
  EXPECT_GE(player->position(), 0);
  player.reset();  // closes the device, so that the file can go
  EXPECT_TRUE(target->system().deleteFile(file));
}

TEST(WindowsSystem, WithoutComThereIsNoShellLinkObject) {
  // A thread of its own, on which COM was never initialised.
  struct Outcome {
    ShellLinkResult result = ShellLinkResult::Saved;
  } outcome;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        WindowsSystem system;
        static_cast<Outcome*>(parameter)->result = system.createShellLink(
            {"C:\\windows\\notepad.exe", "", "C:\\windows\\", ""}, "C:\\x.lnk");
        return 0;
      },
      &outcome, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(outcome.result, ShellLinkResult::LinkObjectUnavailable);
}

}  // namespace
}  // namespace qm::platform
