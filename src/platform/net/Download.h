#pragma once
// Downloads over HTTPS with libcurl, and whether the machine has a network connection at all.

#include <QIODevice>
#include <QString>

namespace qx {

// An interface other than the loopback is up and running. While a test driver sets
// Connected, that answer.
bool InternetConnected();

// Downloads url into out, open for writing, from where it stands: the caller makes the file
// and decides what becomes of it (a failed download may have written part of the body).
// Only "https:" addresses are fetched, and a redirect may only lead to another; the server's
// certificate must verify. False, with a reason in error, on any failure (an HTTP error
// status among them).
bool DownloadTo(const QString& url, QIODevice& out, QString& error);

} // namespace qx
