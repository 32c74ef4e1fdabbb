#include "platform/wininet/WinInet.h"

namespace vantrel {

namespace {

constexpr long kDefaultConnectMs = 60'000;
constexpr long kDefaultReceiveMs = 30'000;

void SetProcessOption(DWORD option, long milliseconds, long fallback) {
  DWORD value = static_cast<DWORD>(milliseconds > 0 ? milliseconds : fallback);
  // A null handle sets the process-wide default of handles opened later.
  InternetSetOptionA(nullptr, option, &value, sizeof value);
}

}  // namespace

void SetInternetDefaultTimeouts(long connectTimeoutMs, long receiveTimeoutMs) {
  SetProcessOption(INTERNET_OPTION_CONNECT_TIMEOUT, connectTimeoutMs, kDefaultConnectMs);
  SetProcessOption(INTERNET_OPTION_RECEIVE_TIMEOUT, receiveTimeoutMs, kDefaultReceiveMs);
}

void ClearInternetCookies() {
  // Ending the browser session drops the cookies kept in memory.
  InternetSetOptionA(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
}

}  // namespace vantrel
