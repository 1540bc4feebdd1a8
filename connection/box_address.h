#pragma once
// Checks and quoting for what goes into a command line on the box.

#include "shell_quote.h"

#include <QString>

namespace tk {

// A plain IPv4 address ("192.168.0.12") or a host name (letters, digits,
// hyphens and dots in labels of 1 to 63 characters).
bool isPlainBoxAddress(const QString& address);

// The wget command line that makes the box call its own web interface:
// "wget -O /dev/null '<http://user:password@address path>'", user and
// password percent-encoded. Throws BoxAddressError for an address that is
// not plain.
QString webRequestCommand(const QString& user, const QString& password,
                          const QString& address, const QString& path);

} // namespace tk
