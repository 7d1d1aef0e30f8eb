// The server of a connected named pipe and this process, as Windows' security API tells them.
#include "docker/engine/win32.pipe_server.hpp"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

std::string system_error(const std::string& what) {
  return what + ": " + win32::os_error_text(GetLastError());
}

struct Handle {
  HANDLE handle = nullptr;
  Handle() = default;
  explicit Handle(HANDLE h) : handle(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

Result<std::string> sid_text(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return fail(system_error("ConvertSidToStringSidW"));
  std::string converted = win32::narrow(text);
  LocalFree(text);
  return converted;
}

Result<std::vector<BYTE>> token_information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  (void)GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> information(size);
  if (size == 0 || !GetTokenInformation(token, kind, information.data(), size, &size)) {
    return fail(system_error("GetTokenInformation"));
  }
  return information;
}

Result<std::string> token_user(HANDLE token) {
  const auto user = token_information(token, TokenUser);
  if (!user) return fail(user.error());
  return sid_text(reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid);
}

// Whether the token holds the Administrators group enabled (an elevated administrator's does;
// an administrator's filtered token holds it for denying only).
bool holds_administrators(HANDLE token) {
  const auto information = token_information(token, TokenGroups);
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (!information ||
      !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) {
    return false;
  }
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(information->data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    if ((group.Attributes & SE_GROUP_ENABLED) != 0 &&
        (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0 &&
        EqualSid(group.Sid, administrators)) {
      return true;
    }
  }
  return false;
}

class Win32PipeServerFacts : public PipeServerFacts {
 public:
  explicit Win32PipeServerFacts(HANDLE pipe) : pipe_(pipe) {}

  Result<PipeServerAccount> server_account() override {
    ULONG process_id = 0;
    if (!GetNamedPipeServerProcessId(pipe_, &process_id)) {
      return fail(system_error("GetNamedPipeServerProcessId"));
    }
    Handle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id)};
    Handle token;
    if (process.handle != nullptr && OpenProcessToken(process.handle, TOKEN_QUERY, &token.handle)) {
      const auto user = token_user(token.handle);
      if (!user) return fail(user.error());
      return PipeServerAccount{process_id, *user, holds_administrators(token.handle)};
    }
    if (GetLastError() != ERROR_ACCESS_DENIED) {
      return fail(system_error("the token of process " + std::to_string(process_id)));
    }
    // Another account's process (a service's) is closed to a standard user; the pipe's owner,
    // which its creator could only set to an account of its own, stands for it.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetSecurityInfo(pipe_, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                                         &owner, nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
      return fail("the owner of the pipe: " + win32::os_error_text(status));
    }
    auto sid = sid_text(owner);
    LocalFree(descriptor);
    if (!sid) return fail(sid.error());
    return PipeServerAccount{process_id, *sid, false};
  }

  Result<std::string> own_sid() override {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.handle)) {
      return fail(system_error("OpenProcessToken"));
    }
    return token_user(token.handle);
  }

 private:
  HANDLE pipe_;
};

}  // namespace

std::unique_ptr<PipeServerFacts> pipe_server_facts(HANDLE pipe) {
  return std::make_unique<Win32PipeServerFacts>(pipe);
}

}  // namespace kelu::docker
