// Starting and ending a script host on Windows: the host program in a job of
// its own, confined as ScriptHostConfinement.h says, one end of a named pipe
// inherited as its only handle. Its command line: the program's process id,
// the handle's value, and the mode, if any.
#include "platform/WindowsHeaders.h"
// After windows.h, which it needs.
#include <psapi.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/KernelHandle_win.h"
#include "platform/components/ScriptHost.h"
#include "platform/components/ScriptHostConfinement_win.h"
#include "platform/components/ScriptHostLauncher.h"

namespace vantrel {

namespace {

std::wstring Wide(const std::string& utf8) {
  int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// Cleared once a confined host could not be made or did not start here.
std::atomic<bool> confine{true};

// The program's end (overlapped) and the host's end of a new pipe.
bool MakePipe(KernelHandle& ours, KernelHandle& theirs) {
  static std::atomic<unsigned> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\vantrel-script-host-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(serial++) + L"-" + std::to_wstring(GetTickCount64());
  const HANDLE pipe = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 64 * 1024,
      64 * 1024, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE)
    return false;
  KernelHandle ourEnd(pipe);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  ours = std::move(ourEnd);
  theirs.Reset(file);
  return true;
}

// Creates the host suspended with `inherited` as the only handles it
// inherits, confined when `confined`.
bool Create(const std::wstring& path, std::wstring commandLine,
            const std::vector<HANDLE>& inherited, bool confined, PROCESS_INFORMATION& created) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return false;
  bool ok = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                      const_cast<HANDLE*>(inherited.data()),
                                      inherited.size() * sizeof(HANDLE), nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // No standard handle of ours: a host must never hold the program's
  // console or output pipe open.
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.lpAttributeList = attributes;
  std::wstring desktop = confined ? ScriptHostDesktop() : std::wstring();
  if (!desktop.empty())
    startup.StartupInfo.lpDesktop = desktop.data();
  const DWORD flags = CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
  if (ok) {
    if (confined) {
      const KernelHandle token = CreateScriptHostToken();
      ok = token &&
           CreateProcessAsUserW(token.Get(), path.c_str(), commandLine.data(), nullptr, nullptr,
                                TRUE, flags, nullptr, nullptr, &startup.StartupInfo, &created);
    } else {
      ok = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          nullptr, &startup.StartupInfo, &created);
    }
  }
  DeleteProcThreadAttributeList(attributes);
  return ok;
}

}  // namespace

std::string ScriptHostPath() {
  std::wstring self(32768, L'\0');
  DWORD size = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (size > 0 && size < self.size()) {
    self.resize(size);
    std::wstring path = self.substr(0, self.find_last_of(L"\\/") + 1) + L"vantrel-script-host.exe";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return Utf8(path);
  }
#ifdef VANTREL_SCRIPT_HOST_IN_BUILD
  return VANTREL_SCRIPT_HOST_IN_BUILD;
#else
  return {};
#endif
}

std::unique_ptr<ScriptHost> ScriptHost::Start(const std::string& program, const char* argument,
                                              bool spare) {
  if (program.empty())
    return nullptr;
  const std::wstring path = Wide(program);
  for (;;) {
    const bool confined = confine;
    KernelHandle ours, theirs;
    if (!MakePipe(ours, theirs))
      return nullptr;
    std::wstring commandLine = L"\"" + path + L"\" " + std::to_wstring(GetCurrentProcessId()) +
                               L" " +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(theirs.Get()));
    if (argument != nullptr)
      commandLine += L" " + Wide(argument);
    KernelHandle job = CreateScriptHostJob();
    std::vector<HANDLE> inherited = {theirs.Get()};
    // The probe reads its job's limits back through a handle that can do
    // nothing else.
    KernelHandle jobQuery;
    HANDLE query = nullptr;
    if (job && argument != nullptr && std::string(argument) == "--probe" &&
        DuplicateHandle(GetCurrentProcess(), job.Get(), GetCurrentProcess(), &query,
                        JOB_OBJECT_QUERY, TRUE, 0)) {
      jobQuery.Reset(query);
      inherited.push_back(query);
      commandLine += L" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(query));
    }
    PROCESS_INFORMATION created{};
    KernelHandle process;
    bool made = false;
    {
      // Until the host is in its job and running: a program that ends in
      // the middle of this leaves a host that never ends (ScriptHost.h).
      std::lock_guard creating(ScriptHostLauncher::Creating());
      made = job && Create(path, commandLine, inherited, confined, created);
      if (made) {
        const KernelHandle thread(created.hThread);
        process.Reset(created.hProcess);
        if (AssignProcessToJobObject(job.Get(), process.Get())) {
          ResumeThread(thread.Get());
        } else {
          TerminateProcess(process.Get(), 1);
          made = false;
        }
      }
    }
    // The host holds its own ends now.
    theirs.Reset();
    jobQuery.Reset();
    if (!made) {
      if (confined) {
        confine = false;
        continue;
      }
      return nullptr;
    }
    std::unique_ptr<ScriptHost> host(
        new ScriptHost(ScriptProcess{process.Release(), job.Release()}, ours.Release()));
    // A spare is handed over only once its engine is ready, so that taking
    // it costs nothing of the start.
    std::string ready;
    if (!spare || ReadScriptFrame(host->channel_, ready,
                                  std::chrono::steady_clock::now() + kScriptHostStartLimit, 0))
      return host;
    host.reset();
    if (!confined)
      return nullptr;
    confine = false;
  }
}

int ScriptHost::Pid() const {
  return process_.process != nullptr ? static_cast<int>(GetProcessId(process_.process)) : 0;
}

bool ScriptHost::Alive() {
  if (process_.process == nullptr)
    return false;
  if (WaitForSingleObject(process_.process, 0) == WAIT_TIMEOUT)
    return true;
  End();
  return false;
}

void ScriptHost::End() {
  // Taken over by owners that close them; closing the job last ends
  // whatever else runs in it.
  const KernelHandle job(std::exchange(process_.job, nullptr));
  const KernelHandle process(std::exchange(process_.process, nullptr));
  const KernelHandle channel(std::exchange(channel_, kNoScriptChannel));
  if (process)
    TerminateProcess(process.Get(), 1);
}

void ScriptHost::LimitCall(const ScriptCallSize& call) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  std::uint64_t used = kScriptHostIdleMemoryBytes;
  if (GetProcessMemoryInfo(process_.process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters))
    used = counters.PrivateUsage;
  SetScriptHostMemory(process_.job, used + static_cast<std::uint64_t>(ScriptCallMemoryCap(call)));
}

}  // namespace vantrel
