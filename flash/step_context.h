#pragma once
// A step whose library may fail with a text of its own (the FTP client's, a local file's): the
// failure is thrown again as `Failure`, with what the program was doing in front of that text
// ("Uploading the image to the box failed: …").
#include "connection/connection_errors.h"
#include "connection/ftp_client.h"
#include "flash/upload_room.h"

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

// An upload step of `bytes` into a file system of the box that holds `onBox` bytes of the
// operation once it is there: as `doing`, and an FTP failure for want of room says so after
// the FTP client's text ("…\rThe box's /tmp is full: it had room for …").
template <class Failure, class Step>
void uploading(const UploadRoom& room, const QString& what, qint64 bytes, qint64 onBox, Step&& step)
{
    try {
        step();
    } catch (const FtpError& error) {
        QString text = what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
        if (const QString full = room.whyFailed(bytes, onBox); !full.isEmpty())
            text += u'\r' + full;
        throw Failure(text);
    } catch (const ResourceError& error) {
        throw Failure(what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace tk
