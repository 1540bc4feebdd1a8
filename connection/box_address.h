#pragma once
// Checks and quoting for what goes into a command line on the box.

#include "shell_quote.h"

#include <QString>

namespace tk {

// A plain IPv4 address ("192.168.0.12") or a host name (letters, digits,
// hyphens and dots in labels of 1 to 63 characters).
bool isPlainBoxAddress(const QString& address);

// Why the user name or password cannot go into a web request's URL as the box's wget takes
// it, user and password exactly as typed ("the password holds '@'"); empty when they can.
// The URL's user ends at ':', the login at the last '@', the host at '/', '?' or '#', and
// the command line at a line end.
QString webLoginProblem(const QString& user, const QString& password);

// Where the box's wget puts the web interface's answer while a request runs.
inline const QString WebAnswerFile = QStringLiteral("/tmp/tkweb");

// The command line that makes the box call its own web interface:
// "wget -O /tmp/tkweb '<http://user:password@address path>'; tkweb=$?; rm -f /tmp/tkweb;
// (exit $tkweb)", user and password as typed: the answer file is removed again and the
// line ends with wget's status. Throws BoxAddressError for an address that is not
// plain, WebLoginError when webLoginProblem() finds one.
QString webRequestCommand(const QString& user, const QString& password,
                          const QString& address, const QString& path);

} // namespace tk
