// The baseline of the install benchmark: what a plain Win32 program does for the same work, with
// nothing shown and nothing recorded. Each mode times its own work (the start of the process and
// the reading of the list are left out) and writes the seconds into the result file.
//
//   plain_cutter cut LIST DATA RESULT      cuts the files of LIST out of the stored data file DATA
//                                           one after another: CreateDirectoryW for every missing
//                                           folder level, CreateFileW, WriteFile with a 256 KiB
//                                           buffer; then writes the folders it created, in the
//                                           order it created them, into LIST.folders
//   plain_cutter delete LIST RESULT         DeleteFileW of every file of LIST, then RemoveDirectoryW
//                                           of the folders of LIST.folders, the last created first:
//                                           the same work as taking an installation away
//   plain_cutter inflate PAK OUT RESULT     bare zlib inflate of the stream PAK into the one file
//                                           OUT, through 256 KiB buffers
//
// LIST holds one file a line, UTF-8: its size in bytes, a tab and its full path.

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD kBufferBytes = 256 * 1024;

struct ListedFile {
  std::wstring path;
  std::uint64_t size = 0;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "plain_cutter: %s failed (error %lu)\n", what, GetLastError());
  std::exit(2);
}

std::wstring widen(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::vector<ListedFile> readList(const std::wstring& listPath) {
  std::ifstream list(std::filesystem::path(listPath), std::ios::binary);
  if (!list) fail("opening the list");
  std::vector<ListedFile> files;
  std::string line;
  while (std::getline(list, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    files.push_back({widen(line.substr(tab + 1)), std::stoull(line.substr(0, tab))});
  }
  return files;
}

double now() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void writeResult(const std::wstring& resultPath, double seconds) {
  std::ofstream result(std::filesystem::path(resultPath), std::ios::binary | std::ios::trunc);
  result << seconds << "\n";
  if (!result) fail("writing the result");
}

// Every missing level of the folder, from the top down; the levels created are added to created.
void createFolders(const std::wstring& folder, std::vector<std::wstring>& created) {
  for (std::size_t separator = folder.find(L'\\', 3); ; separator = folder.find(L'\\', separator + 1)) {
    const std::wstring level = folder.substr(0, separator);
    if (CreateDirectoryW(level.c_str(), nullptr)) {
      created.push_back(level);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      fail("CreateDirectoryW");
    }
    if (separator == std::wstring::npos) return;
  }
}

std::wstring foldersFileOf(const std::wstring& listPath) { return listPath + L".folders"; }

std::string narrow(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// One folder a line, UTF-8 as the list.
void writeFolders(const std::wstring& listPath, const std::vector<std::wstring>& folders) {
  std::ofstream file(std::filesystem::path(foldersFileOf(listPath)), std::ios::binary | std::ios::trunc);
  for (const std::wstring& folder : folders) file << narrow(folder) << '\n';
  if (!file) fail("writing the created folders");
}

std::vector<std::wstring> readFolders(const std::wstring& listPath) {
  std::ifstream file(std::filesystem::path(foldersFileOf(listPath)), std::ios::binary);
  std::vector<std::wstring> folders;
  std::string line;
  while (std::getline(file, line)) folders.push_back(widen(line));
  return folders;
}

void readExactly(HANDLE file, char* buffer, DWORD size) {
  DWORD count = 0;
  if (!ReadFile(file, buffer, size, &count, nullptr) || count != size) fail("ReadFile");
}

void writeAll(HANDLE file, const char* buffer, DWORD size) {
  DWORD count = 0;
  if (!WriteFile(file, buffer, size, &count, nullptr) || count != size) fail("WriteFile");
}

double cut(const std::vector<ListedFile>& files, const std::wstring& dataPath, std::vector<std::wstring>& created) {
  const auto buffer = std::make_unique<char[]>(kBufferBytes);
  const double start = now();
  HANDLE data = CreateFileW(dataPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (data == INVALID_HANDLE_VALUE) fail("opening the data file");
  std::wstring lastFolder;
  for (const ListedFile& file : files) {
    const std::wstring folder = file.path.substr(0, file.path.rfind(L'\\'));
    if (folder != lastFolder) {
      createFolders(folder, created);
      lastFolder = folder;
    }
    HANDLE target = CreateFileW(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) fail("CreateFileW");
    for (std::uint64_t missing = file.size; missing > 0;) {
      const DWORD chunk = static_cast<DWORD>(missing < kBufferBytes ? missing : kBufferBytes);
      readExactly(data, buffer.get(), chunk);
      writeAll(target, buffer.get(), chunk);
      missing -= chunk;
    }
    CloseHandle(target);
  }
  CloseHandle(data);
  return now() - start;
}

double remove(const std::vector<ListedFile>& files, const std::vector<std::wstring>& createdFolders) {
  const double start = now();
  for (const ListedFile& file : files) {
    if (!DeleteFileW(file.path.c_str())) fail("DeleteFileW");
  }
  for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder) {
    if (!RemoveDirectoryW(folder->c_str())) fail("RemoveDirectoryW");
  }
  return now() - start;
}

double inflateInto(const std::wstring& packPath, const std::wstring& outputPath) {
  const auto input = std::make_unique<char[]>(kBufferBytes);
  const auto output = std::make_unique<char[]>(kBufferBytes);
  const double start = now();
  HANDLE pack = CreateFileW(packPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE target = CreateFileW(outputPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (pack == INVALID_HANDLE_VALUE || target == INVALID_HANDLE_VALUE) fail("opening the stream files");
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) fail("inflateInit");
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    DWORD count = 0;
    if (!ReadFile(pack, input.get(), kBufferBytes, &count, nullptr)) fail("ReadFile");
    if (count == 0) fail("reading a stream that ends early");
    stream.next_in = reinterpret_cast<Bytef*>(input.get());
    stream.avail_in = count;
    while (stream.avail_in > 0 && code != Z_STREAM_END) {
      stream.next_out = reinterpret_cast<Bytef*>(output.get());
      stream.avail_out = kBufferBytes;
      code = inflate(&stream, Z_NO_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END) fail("inflate");
      writeAll(target, output.get(), kBufferBytes - stream.avail_out);
    }
  }
  inflateEnd(&stream);
  CloseHandle(target);
  CloseHandle(pack);
  return now() - start;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"cut" && argc == 5) {
    std::vector<std::wstring> created;
    writeResult(argv[4], cut(readList(argv[2]), argv[3], created));
    writeFolders(argv[2], created);
  } else if (mode == L"delete" && argc == 4) {
    writeResult(argv[3], remove(readList(argv[2]), readFolders(argv[2])));
  } else if (mode == L"inflate" && argc == 5) {
    writeResult(argv[4], inflateInto(argv[2], argv[3]));
  } else {
    std::fprintf(stderr, "usage: plain_cutter cut LIST DATA RESULT | delete LIST RESULT | inflate PAK OUT RESULT\n");
    return 2;
  }
  return 0;
}
