#pragma once
// Image tars made by Python's tarfile module in its three formats, and headers made by hand for
// what no tar writer makes (for the tests of the tar check and of its reading).
#include <QByteArray>
#include <QString>

namespace tk::multiboot::testing {

// The tar `script` writes in `format` ("gnu", "pax", "ustar") into `folder`/t.tar, with these
// helpers: add(name, kind, data, link), folder(name), symlink(name, to), hardlink(name, to);
// raw(name, kind=b'0', link=b'', prefix=b'', magic=USTAR, size=0, data=b'') writes one header
// (names as str or bytes; magics USTAR "ustar\0" "00", GNU "ustar  \0", V7: none) and zero()
// one block of zeros. Empty when python3 fails; `error` then says why.
QByteArray craftedTar(const QString& folder, const char* script, const char* format, QString* error = nullptr);

bool haveCraftedTars(); // python3 is there

} // namespace tk::multiboot::testing
