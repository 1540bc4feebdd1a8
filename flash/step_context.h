#pragma once
// A step whose library may fail with a text of its own (the FTP client's, a local file's): the
// failure is thrown again as `Failure`, with what the program was doing in front of that text
// ("Uploading the image to the box failed: …").
#include "connection/connection_errors.h"
#include "connection/ftp_client.h"

#include <QString>

namespace tk {

template <class Failure, class Step>
void doing(const QString& what, Step&& step)
{
    const auto rethrow = [&](const std::exception& error) {
        throw Failure(what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    };
    try {
        step();
    } catch (const FtpError& error) {
        rethrow(error);
    } catch (const ResourceError& error) {
        rethrow(error);
    }
}

} // namespace tk
