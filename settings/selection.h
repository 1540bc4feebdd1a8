#pragma once
// Which settings files a transfer moves, and which names may travel at all.
//
// A file moves when its name holds one of the transfer's words and neither "bak" nor "org".
// Letter case counts everywhere except for the satellite list, which the box may list in
// any case.
#include <QString>
#include <QStringList>

namespace tk::settings {

// A name of the box's Enigma folder that the receive brings to the PC: "bouquet", "config",
// "registry", "service", "playlist" or "timeOffsetMap", or "timer" when withTimer.
bool receiveSelects(const QString& name, bool withTimer);

// A file of the chosen folder that the send puts on the box: "bouquet" or "service", or
// "timer" when withTimer.
bool sendSelects(const QString& name, bool withTimer);

// A name that can stand for one file inside one folder: not empty, not "." or "..", no '/'
// or '\\', no control characters. Names listed by the box are used only when they pass.
bool isBareName(const QString& name);

// A name that can go into an FTP command: no CR, LF or NUL.
bool travelsInFtpCommand(const QString& name);

// The name under which the satellite list stands in a listing of the box's /var/etc/:
// "satellites.xml" itself when listed, else the first bare name equal to it in other letter
// case, else empty.
QString findSatelliteList(const QStringList& listing);

inline constexpr char kSatelliteList[] = "satellites.xml";

} // namespace tk::settings
