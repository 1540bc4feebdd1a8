#include "help/update_check.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace tk {

namespace {

// A version file is a few bytes; anything much longer is not one.
constexpr std::size_t kBodyLimit = 256;

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (body->size() + n > kBodyLimit)
        return 0;  // ends the transfer with an error
    body->append(data, n);
    return n;
}

} // namespace

bool plausibleVersion(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

QString fetchLatestVersion(const VersionRequest& request, bool* reached)
{
    if (reached)
        *reached = false;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {};
    const std::string address = request.address.toStdString();
    const std::string caFile = request.caFile.toStdString();
    std::string body;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    headers.reset(curl_slist_append(headers.release(), "Accept: text/html, */*"));
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (!caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    if (const CURLcode result = curl_easy_perform(h); result != CURLE_OK) {
        // A body too long for a version file still came from the server.
        if (reached && result == CURLE_WRITE_ERROR)
            *reached = true;
        return {};
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (reached)
        *reached = true;
    if (status != 200)
        return {};
    const QString version = QString::fromUtf8(body.data(), static_cast<int>(body.size())).trimmed();
    return plausibleVersion(version) ? version : QString();
}

} // namespace tk
