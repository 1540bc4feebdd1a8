#pragma once
// The update check's one request: an HTTP GET of the version file, without redirects.
#include <QString>

#include <chrono>

namespace tk {

struct VersionRequest {
    QString address;   // the version file
    QString caFile;    // certificates to trust in place of the system's (tests); empty: the system's
    std::chrono::milliseconds timeout{8000};  // the whole request, connection included
};

// The version the server offers, trimmed of blanks and line ends; empty when the request
// failed in any way (no answer, an HTTP error, a redirect, a certificate that does not
// check out) or the answer is no plausible version (too long, control characters).
// `reached`, when given, tells whether the server answered the request at all.
QString fetchLatestVersion(const VersionRequest& request, bool* reached = nullptr);

// A version text as a version file holds it: 1 to 64 printable characters.
bool plausibleVersion(const QString& text);

} // namespace tk
