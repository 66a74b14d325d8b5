#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One HTTP POST of a SOAP 1.2 envelope, on libcurl. The caller has checked the address and
// path; nothing here reads a proxy setting or follows a redirect.
struct HttpPostRequest {
  std::string address;  // dotted IPv4 address
  uint16_t port = 80;
  std::string path;  // without the leading "/", already fit for a URL
  std::string body;  // UTF-8
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  size_t maxAnswerBytes = 0;  // a longer answer is dropped
};

struct HttpPostResult {
  enum Status {
    kAnswered,      // a body came back, whatever the HTTP status
    kNoClient,      // the HTTP client could not be created
    kUnreachable,   // no connection, no answer in time, or the exchange broke off
    kAnswerTooBig,  // the answer passed the size limit and was dropped
    kStopped,       // the caller's wait ended the exchange before the answer was in
  };
  Status status = kNoClient;
  int code = 0;       // the client's error number when not answered
  std::string error;  // its description
  std::string body;
};

// Moves the exchange on, waiting at most that many milliseconds for the network; true once the
// exchange has ended, answered or not.
using HttpStep = std::function<bool(int maxWaitMs)>;
// Calls the step until it says the exchange has ended, doing what it likes in between, or
// returns before that to stop the exchange. Without one the call steps until the end.
using HttpWait = std::function<void(const HttpStep& step)>;

HttpPostResult HttpPostSoap(const HttpPostRequest& request, const HttpWait& wait = {});
