/*
 * Builds the Windows confinement of a script host: on the program's side, each host's job with its
 * limits and UI restrictions, a per-call memory limit, a restricted low-integrity primary token
 * and one private desktop; on the host's side, the removal of its privileges and the drop to
 * untrusted. The token helpers serve both building and probing, so the probe judges groups by the
 * same KeepsGroup rule that made them deny-only. ProbeScriptHostConfinement runs inside the host
 * and reports what the job and token read back and whether each forbidden action was refused. Wine
 * is detected once; that decides whether a desktop is made and how the probe words its results.
 */
#include "platform/components/ScriptHostConfinement_win.h"

// After windows.h, which they need.
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// SIDs of the mandatory integrity levels.
constexpr DWORD kUntrustedRid = SECURITY_MANDATORY_UNTRUSTED_RID;
constexpr DWORD kLowRid = SECURITY_MANDATORY_LOW_RID;

// Makes a mandatory-label SID whose single sub-authority is `rid` and sets it as the token's
// integrity level. The size passed covers the label and the SID it points to. The SID is freed
// after the call whatever its outcome.
bool SetIntegrity(HANDLE token, DWORD rid) {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID sid = nullptr;
  if (!AllocateAndInitializeSid(&authority, 1, rid, 0, 0, 0, 0, 0, 0, 0, &sid))
    return false;
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  bool ok = SetTokenInformation(token, TokenIntegrityLevel, &label,
                                sizeof label + GetLengthSid(sid)) != 0;
  FreeSid(sid);
  return ok;
}

// A token's information of `kind`, in a buffer of its size; empty on failure.
std::vector<char> TokenInfo(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  // The first call, with no buffer, only learns the size. A size of zero means even that failed,
  // and the empty vector tells every caller to skip this information.
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<char> info(size);
  if (size == 0 || !GetTokenInformation(token, kind, info.data(), size, &size))
    info.clear();
  return info;
}

// Whether a group keeps its access in the host's token.
bool KeepsGroup(const SID_AND_ATTRIBUTES& group) {
  // A logon-session group is kept whatever its SID; any other group is kept only when it is one of
  // the three listed well-known SIDs. CreateScriptHostToken makes every other group deny-only, and
  // the probe counts one as usable while it is still enabled.
  if (group.Attributes & SE_GROUP_LOGON_ID)
    return true;
  const WELL_KNOWN_SID_TYPE kept[] = {WinWorldSid, WinBuiltinUsersSid, WinAuthenticatedUserSid};
  for (WELL_KNOWN_SID_TYPE type : kept) {
    if (IsWellKnownSid(group.Sid, type))
      return true;
  }
  return false;
}

// A failed open yields a null KernelHandle, which callers test with `!`.
KernelHandle OpenOwnToken(DWORD access) {
  HANDLE token = nullptr;
  return KernelHandle(OpenProcessToken(GetCurrentProcess(), access, &token) ? token : nullptr);
}

// The level is the last sub-authority of the label SID. All bits set stands for an unread level,
// and the probe prints it in hex like any other.
DWORD IntegrityRid(HANDLE token) {
  std::vector<char> info = TokenInfo(token, TokenIntegrityLevel);
  if (info.empty())
    return ~DWORD{0};
  auto* label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(info.data());
  PSID sid = label->Label.Sid;
  return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
}

// Gives lowercase hex with 0x, e.g. 4096 gives "0x1000"; 32 characters hold any 64-bit value.
std::string Hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

// Wine's ntdll exports wine_get_version, and Windows' does not. The static is initialised once,
// even with threads, and every later call reuses it.
bool RunningUnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

namespace {

// The job's limits, with `memoryBytes` as the process's memory limit.
JOBOBJECT_EXTENDED_LIMIT_INFORMATION JobLimits(std::uint64_t memoryBytes) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = kScriptHostJobLimits;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  // Clamped to SIZE_MAX so a 64-bit request cannot wrap on a 32-bit build, e.g. 8 GiB becomes 4
  // GiB - 1 there.
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(
      std::min<std::uint64_t>(memoryBytes, static_cast<std::uint64_t>(SIZE_MAX)));
  return limits;
}

}  // namespace

KernelHandle CreateScriptHostJob() {
  KernelHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job)
    return {};
  // A new job starts at the idle limit; each call raises it through SetScriptHostMemory.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = JobLimits(kScriptHostIdleMemoryBytes);
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
  ui.UIRestrictionsClass = kScriptHostUiLimits;
  // Kill on close is the one setting a host may not run without: it is what
  // ends the host with the program.
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    // The fallback keeps only kill on close; the other fields of the struct are ignored once their
    // flags are off.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
      return {};
  }
  // UI restrictions are best effort: the job is returned whether or not they were set.
  SetInformationJobObject(job.Get(), JobObjectBasicUIRestrictions, &ui, sizeof ui);
  return job;
}

void SetScriptHostMemory(HANDLE job, std::uint64_t bytes) {
  // A job that refused its limits at creation refuses them again: the
  // host keeps the kill on close it has.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = JobLimits(bytes);
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

KernelHandle CreateScriptHostToken() {
  // TOKEN_DUPLICATE, TOKEN_ASSIGN_PRIMARY and TOKEN_ADJUST_DEFAULT let CreateRestrictedToken and
  // SetIntegrity derive and relabel a primary token from this one.
  const KernelHandle own =
      OpenOwnToken(TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT);
  if (!own)
    return {};
  std::vector<char> info = TokenInfo(own.Get(), TokenGroups);
  std::vector<SID_AND_ATTRIBUTES> denied;
  if (!info.empty()) {
    auto* groups = reinterpret_cast<TOKEN_GROUPS*>(info.data());
    // Each group other than the integrity label and those KeepsGroup keeps goes into the deny-only
    // list. An unread group list leaves the list empty, and a null array is then passed.
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
      const SID_AND_ATTRIBUTES& group = groups->Groups[i];
      if (!(group.Attributes & SE_GROUP_INTEGRITY) && !KeepsGroup(group))
        denied.push_back({group.Sid, 0});
    }
  }
  HANDLE made = nullptr;
  // DISABLE_MAX_PRIVILEGE drops the token's privileges; no SIDs are restricted, so access rests on
  // the deny-only groups and the integrity label.
  if (!CreateRestrictedToken(own.Get(), DISABLE_MAX_PRIVILEGE, static_cast<DWORD>(denied.size()),
                             denied.empty() ? nullptr : denied.data(), 0, nullptr, 0, nullptr,
                             &made))
    return {};
  // Owned from here on, so a failed relabel closes the new token on return.
  KernelHandle restricted(made);
  // The host starts at low, not untrusted; it lowers itself with LowerScriptHostToken once its
  // engine is made.
  if (!SetIntegrity(restricted.Get(), kLowRid))
    return {};
  return restricted;
}

std::wstring ScriptHostDesktop() {
  // call_once makes the desktop once per process, even when hosts start concurrently. A failure
  // leaves the name empty and is never retried, so every later host starts without a desktop of
  // its own.
  static std::once_flag made;
  static std::wstring name;
  std::call_once(made, [] {
    if (RunningUnderWine())
      return;
    // The program's process id makes each program's desktop name distinct on the window station.
    const std::wstring own = L"vantrel-script-host-" + std::to_wstring(GetCurrentProcessId());
    // Kept open for the program's life: hosts start on it at any time.
    HDESK desktop =
        CreateDesktopW(own.c_str(), nullptr, nullptr, 0,
                       DESKTOP_CREATEWINDOW | DESKTOP_READOBJECTS | DESKTOP_WRITEOBJECTS |
                           READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                       nullptr);
    if (desktop == nullptr)
      return;
    // Low integrity hosts may use it: its label says low, not medium.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"S:(ML;;NW;;;LW)", SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
      SECURITY_INFORMATION label = LABEL_SECURITY_INFORMATION;
      SetUserObjectSecurity(desktop, &label, descriptor);
      LocalFree(descriptor);
    }
    // The name is set only after the desktop exists, so an empty name always means no desktop. A
    // failed relabel still leaves the name set.
    name = L"WinSta0\\" + own;
  });
  return name;
}

// Runs in the host on its own token.
bool LowerScriptHostToken() {
  const KernelHandle own =
      OpenOwnToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_DEFAULT | TOKEN_QUERY);
  if (!own)
    return false;
  // TRUE disables every privilege in one call; only this result, not the removal below, counts
  // toward the return value.
  bool ok = AdjustTokenPrivileges(own.Get(), TRUE, nullptr, 0, nullptr, nullptr) != 0;
  // Removing them for good, not only disabling, where the system can.
  std::vector<char> info = TokenInfo(own.Get(), TokenPrivileges);
  if (!info.empty()) {
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(info.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i)
      privileges->Privileges[i].Attributes = SE_PRIVILEGE_REMOVED;
    // The removal's result is ignored: where the system refuses it, the privileges stay disabled.
    AdjustTokenPrivileges(own.Get(), FALSE, privileges, 0, nullptr, nullptr);
  }
  // SetIntegrity is evaluated first, so the drop to untrusted happens even when disabling failed.
  return SetIntegrity(own.Get(), kUntrustedRid) && ok;
}

std::string ProbeScriptHostConfinement(DWORD parent, HANDLE job) {
  const bool wine = RunningUnderWine();
  std::string report;
  auto line = [&](const std::string& name, const std::string& value) {
    report += name + ": " + value + "\n";
  };
  // What the system holds the host to, read back.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
  BOOL inJob = FALSE;
  // The call's result is ignored; on failure inJob stays FALSE and the report says "no".
  IsProcessInJob(GetCurrentProcess(), nullptr, &inJob);
  line("in job", inJob ? "yes" : "no");
  // Wine keeps a job's limits without giving them back: its answers are
  // zero, or a failure.
  const std::string unread = "not read back under Wine";
  // Under Wine, flags of zero are taken as unread; on Windows any successful read is printed, even
  // when it is zero.
  if (QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits,
                                nullptr) &&
      (limits.BasicLimitInformation.LimitFlags != 0 || !wine)) {
    line("job limits", Hex(limits.BasicLimitInformation.LimitFlags));
    line("active processes", std::to_string(limits.BasicLimitInformation.ActiveProcessLimit));
    line("memory limit", std::to_string(limits.ProcessMemoryLimit));
  } else {
    for (const char* name : {"job limits", "active processes", "memory limit"})
      line(name, wine ? unread : "unknown");
  }
  if (QueryInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui, nullptr))
    line("ui limits", Hex(ui.UIRestrictionsClass));
  else
    line("ui limits", wine ? unread : "unknown");
  if (const KernelHandle token = OpenOwnToken(TOKEN_QUERY)) {
    std::vector<char> privileges = TokenInfo(token.Get(), TokenPrivileges);
    line("privileges",
         privileges.empty()
             ? "unknown"
             : std::to_string(
                   reinterpret_cast<TOKEN_PRIVILEGES*>(privileges.data())->PrivilegeCount));
    std::vector<char> groups = TokenInfo(token.Get(), TokenGroups);
    // Counts enabled groups that are neither the integrity label nor kept. Groups made deny-only
    // are not enabled, so a confined host reports 0.
    int usable = 0;
    if (!groups.empty()) {
      auto* list = reinterpret_cast<TOKEN_GROUPS*>(groups.data());
      for (DWORD i = 0; i < list->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = list->Groups[i];
        if ((group.Attributes & SE_GROUP_ENABLED) && !(group.Attributes & SE_GROUP_INTEGRITY) &&
            !KeepsGroup(group))
          ++usable;
      }
    }
    line("other groups usable", std::to_string(usable));
    line("integrity", Hex(IntegrityRid(token.Get())));
  }
  wchar_t desktop[256] = L"";
  // The result is ignored; on failure the buffer stays empty and so does the reported name.
  GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop,
                            sizeof desktop, nullptr);
  std::wstring name = desktop;
  line("desktop", std::string(name.begin(), name.end()));
  // What each call the host must not make gives, tried from inside.
  auto tried = [&](const std::string& name, bool refused) {
    // "ALLOWED" appears only off Wine, when the action went through.
    line("try " + name, refused ? "refused" : wine ? "not enforced under Wine" : "ALLOWED");
  };
  {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    wchar_t command[] = L"cmd.exe /c exit";
    // CREATE_SUSPENDED keeps a child that did start from ever running; it is ended at once, and
    // KernelHandle closes both of its handles.
    bool started = CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                  nullptr, nullptr, &startup, &child) != 0;
    if (started) {
      const KernelHandle thread(child.hThread), process(child.hProcess);
      TerminateProcess(process.Get(), 0);
    }
    tried("start a process", !started);
  }
  {
    // Getting any handle with these rights means the host could reach the program.
    const KernelHandle program(OpenProcess(PROCESS_VM_WRITE | PROCESS_TERMINATE, FALSE, parent));
    tried("open the program for writing", !program);
  }
  {
    bool opened = OpenClipboard(nullptr) != 0;
    if (opened)
      CloseClipboard();
    tried("open the clipboard", !opened);
  }
  {
    ATOM atom = GlobalAddAtomW(L"vantrel-script-host-probe");
    if (atom != 0)
      GlobalDeleteAtom(atom);
    tried("add a global atom", atom == 0);
  }
  {
    wchar_t folder[MAX_PATH + 1];
    // C: is used when USERPROFILE is unset or too long. CREATE_NEW with delete on close leaves no
    // file behind after a successful try.
    DWORD size = GetEnvironmentVariableW(L"USERPROFILE", folder, MAX_PATH);
    std::wstring path = (size > 0 && size < MAX_PATH ? std::wstring(folder, size) : L"C:") +
                        L"\\vantrel-script-host-probe.txt";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const KernelHandle written(file == INVALID_HANDLE_VALUE ? nullptr : file);
    tried("write in the user's folder", !written);
  }
  {
    // When the limits were not read back, limits is zero and the attempt is 64 MiB; otherwise it
    // is 64 MiB past the job's memory limit.
    void* block = VirtualAlloc(nullptr, static_cast<SIZE_T>(limits.ProcessMemoryLimit) + (64 << 20),
                               MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (block != nullptr)
      VirtualFree(block, 0, MEM_RELEASE);
    tried("commit past the memory limit", block == nullptr);
  }
  return report;
}

}  // namespace vantrel
