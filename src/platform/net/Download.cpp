/*
 * Tells whether a network interface is up, and fetches an https address into a device with
 * libcurl. DownloadTo checks the address, sets up one handle per call and blocks until the
 * transfer ends; curl hands each received block to WriteToDevice. An active test driver can supply
 * the connection answer and the certificate file.
 */
#include "platform/net/Download.h"

#include "platform/ui/TestDriver.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <memory>
#include <mutex>

namespace qx {
namespace {

constexpr long ConnectTimeoutSeconds = 20;
// A transfer slower than one byte a second for this long is given up.
constexpr long StallSeconds = 60;
constexpr long MaxRedirects = 5;

// The global set-up must be done before a handle is made and must not run in two threads at once;
// call_once makes later callers wait for the first.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// The out pointer is the one given as CURLOPT_WRITEDATA, which must be a QIODevice* for this cast
// to hold.
size_t WriteToDevice(char* data, size_t size, size_t count, void* out) {
  const qint64 bytes = qint64(size * count);
  // Anything but the whole block makes curl end the transfer with a write error.
  return static_cast<QIODevice*>(out)->write(data, bytes) == bytes ? size * count : 0;
}

} // namespace

bool InternetConnected() {
  if (const TestDriver* driver = TestDriver::Active(); driver && driver->Connected) return *driver->Connected;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (const ifaddrs* a = list; a && !connected; a = a->ifa_next) {
    const unsigned flags = a->ifa_flags;
    // An interface can be listed without an address, so ifa_addr is tested before its family is
    // read. The loop ends at the first match.
    connected = a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) &&
                (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return connected;
}

bool DownloadTo(const QString& url, QIODevice& out, QString& error) {
  if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    error = QStringLiteral("Only secure (https) addresses are downloaded: ") + url;
    return false;
  }
  InitCurlOnce();
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = QStringLiteral("The download could not be prepared.");
    return false;
  }
  const QByteArray address = url.toUtf8();
  const TestDriver* driver = TestDriver::Active();
  const QByteArray certificates = driver ? driver->TrustedCertificates.toLocal8Bit() : QByteArray();
  char message[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
  // Makes a status of 400 or above a failure, so that the server's error page is not taken for the
  // file.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
  // Works together with the stall time below. No limit is set on the whole transfer, so a large
  // file may take as long as it needs while data keeps coming.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, StallSeconds);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToDevice);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  // Replaces the default certificate authorities; verification itself stays on, as curl has it by
  // default.
  if (!certificates.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, certificates.constData());
  const CURLcode result = curl_easy_perform(c);
  if (result != CURLE_OK) {
    // Curl does not fill the buffer for every error, so an empty one falls back to the general
    // text for the code.
    error = QString::fromUtf8(*message ? message : curl_easy_strerror(result));
    return false;
  }
  return true;
}

} // namespace qx
