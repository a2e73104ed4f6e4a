#pragma once
// Downloads over HTTPS with libcurl, and whether the machine has a network connection at all.

#include <QString>

namespace qx {

// An interface other than the loopback is up and running. While a test driver sets
// Connected, that answer.
bool InternetConnected();

// Downloads url into the file at path, replacing it only once the whole body has arrived;
// a failed download leaves the file as it was. Only "https:" addresses are fetched, and a
// redirect may only lead to another; the server's certificate must verify. False, with a
// reason in error, on any failure (an HTTP error status among them).
bool DownloadToFile(const QString& url, const QString& path, QString& error);

} // namespace qx
