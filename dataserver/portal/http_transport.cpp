#include "dataserver/portal/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Answer {
  size_t maxBytes = 0;
  std::string body;
  bool tooBig = false;
};

// The body never grows past maxBytes, so the subtraction cannot wrap. With a limit of 10 and 8
// bytes held, a block of 2 is kept and one of 3 is refused whole.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  size_t n = size * count;
  if (n > answer->maxBytes - answer->body.size()) {
    answer->tooBig = true;
    return 0;  // ends the transfer
  }
  answer->body.append(data, n);
  return n;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool Add(const std::string& header) {
    // On failure curl_slist_append returns null and leaves the old list alone, so list is replaced
    // only on success and the destructor can still free it.
    curl_slist* next = curl_slist_append(list, header.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

// The exchange runs on the caller's thread, a step at a time, so that the caller can keep its
// windows alive and stop it between steps.
class Exchange {
 public:
  explicit Exchange(CURL* easy) : m_easy(easy), m_multi(curl_multi_init()) {
    m_added = m_multi && curl_multi_add_handle(m_multi, m_easy) == CURLM_OK;
  }
  ~Exchange() {
    if (m_added) curl_multi_remove_handle(m_multi, m_easy);
    if (m_multi) curl_multi_cleanup(m_multi);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  bool Started() const { return m_added; }

  bool Step(int maxWaitMs) {
    if (m_done) return true;
    int running = 0;
    CURLMcode code = curl_multi_perform(m_multi, &running);
    if (code == CURLM_OK && running > 0) {
      code = curl_multi_poll(m_multi, nullptr, 0, std::max(maxWaitMs, 0), nullptr);
      if (code == CURLM_OK) code = curl_multi_perform(m_multi, &running);
    }
    if (code != CURLM_OK) return Finish(CURLE_FAILED_INIT);
    if (running > 0) return false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy)
        return Finish(message->data.result);
    }
    return Finish(CURLE_FAILED_INIT);
  }

  bool Done() const { return m_done; }
  CURLcode Result() const { return m_result; }

 private:
  bool Finish(CURLcode result) {
    m_done = true;
    m_result = result;
    return true;
  }

  CURL* m_easy;
  CURLM* m_multi;
  bool m_added = false;
  bool m_done = false;
  CURLcode m_result = CURLE_FAILED_INIT;
};

}  // namespace

HttpPostResult HttpPostSoap(const HttpPostRequest& request, const HttpWait& wait) {
  static std::once_flag initialised;
  static CURLcode initResult = CURLE_OK;
  std::call_once(initialised, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });

  HttpPostResult result;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(initResult == CURLE_OK ? curl_easy_init() : nullptr,
                                              &curl_easy_cleanup);
  if (!curl) {
    result.status = HttpPostResult::kNoClient;
    result.code = initResult != CURLE_OK ? initResult : CURLE_FAILED_INIT;
    return result;
  }
  std::string url = "http://" + request.address;
  if (request.port != 80) url += ":" + std::to_string(request.port);
  url += "/" + request.path;
  std::string host = request.address;
  if (request.port != 80) host += ":" + std::to_string(request.port);

  HeaderList headers;
  bool headersMade = headers.Add("Host: " + host) &&
                     headers.Add("Content-Type: application/soap+xml; charset=utf-8") &&
                     headers.Add("Content-Length: " + std::to_string(request.body.size())) &&
                     // No wait for a "100 Continue" that a plain server never sends.
                     headers.Add("Expect:");
  if (!headersMade) {
    result.status = HttpPostResult::kNoClient;
    result.code = CURLE_OUT_OF_MEMORY;
    return result;
  }

  Answer answer;
  answer.maxBytes = request.maxAnswerBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // straight to the server, whatever the environment says
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);

  Exchange exchange(c);
  if (!exchange.Started()) {
    result.status = HttpPostResult::kNoClient;
    result.code = CURLE_FAILED_INIT;
    return result;
  }
  const HttpStep step = [&exchange](int maxWaitMs) { return exchange.Step(maxWaitMs); };
  if (wait) {
    wait(step);
  } else {
    while (!step(1000)) {
    }
  }
  if (!exchange.Done()) {
    result.status = HttpPostResult::kStopped;
    return result;
  }
  CURLcode code = exchange.Result();
  if (answer.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
    result.status = HttpPostResult::kAnswerTooBig;
    result.code = code;
    return result;
  }
  if (code != CURLE_OK) {
    result.status = HttpPostResult::kUnreachable;
    result.code = code;
    result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    return result;
  }
  result.status = HttpPostResult::kAnswered;
  result.body = std::move(answer.body);
  return result;
}
