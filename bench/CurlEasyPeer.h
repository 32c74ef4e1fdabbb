// The HTTP client a C++ programmer would write in place of ours: libcurl's
// easy interface, its write callback appending the body into a growing
// buffer, so the body ends in memory as our clients keep it.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vantrel {

// The body of a GET of `url`; false when the transfer failed.
inline bool CurlEasyFetch(const std::string& url, std::string& body) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr)
    return false;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(
      easy, CURLOPT_WRITEFUNCTION,
      +[](char* data, size_t size, size_t count, void* buffer) -> size_t {
        static_cast<std::string*>(buffer)->append(data, size * count);
        return size * count;
      });
  const bool ok = curl_easy_perform(easy) == CURLE_OK;
  curl_easy_cleanup(easy);
  return ok;
}

}  // namespace vantrel
