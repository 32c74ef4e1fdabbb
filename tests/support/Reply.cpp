/*
 * Builds a redirect reply whose reason phrase follows its status, with a Location header and a
 * short body.
 */
#include "support/Reply.h"

namespace vantrel {

Reply Reply::Redirect(int status, std::string location) {
  Reply reply;
  reply.status = status;
  // 301 and 303 have their own phrases and 307 and 308 are set below; any other status, such as
  // 302, reads "Found".
  reply.reason = status == 301 ? "Moved Permanently" : status == 303 ? "See Other" : "Found";
  if (status == 307)
    reply.reason = "Temporary Redirect";
  if (status == 308)
    reply.reason = "Permanent Redirect";
  reply.headers = {"Location: " + location};
  reply.body = "moved";
  return reply;
}

}  // namespace vantrel
