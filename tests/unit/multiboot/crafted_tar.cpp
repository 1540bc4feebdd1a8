/*
 * Builds tar archives for tests by running a short Python script behind a fixed prelude and
 * reading back the file it writes. The caller's script uses the prelude's helpers to add entries,
 * and the closing call is appended to it.
 */
#include "crafted_tar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tk::multiboot::testing {

namespace {

// `add` lets tarfile write the header, while `raw` sets each field by hand, so `size` may differ
// from the data. The checksum is summed with its own field full of spaces, so those must be put in
// first. Data is padded to 512: 700 bytes get 324 more. `out.offset` must follow by hand because
// `close` pads the archive by it.
const char kPrelude[] = R"(
import io, sys, tarfile
out = tarfile.open(sys.argv[1], 'w', format={'gnu': tarfile.GNU_FORMAT, 'pax': tarfile.PAX_FORMAT,
                                             'ustar': tarfile.USTAR_FORMAT}[sys.argv[2]])
def add(name, kind=tarfile.REGTYPE, data=b'', link=''):
    i = tarfile.TarInfo(name)
    i.type = kind
    i.linkname = link
    i.size = len(data) if kind == tarfile.REGTYPE else 0
    out.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)
def folder(name): add(name, tarfile.DIRTYPE)
def symlink(name, to): add(name, tarfile.SYMTYPE, link=to)
def hardlink(name, to): add(name, tarfile.LNKTYPE, link=to)
USTAR, GNU, V7 = b'ustar\x0000', b'ustar  \x00', b'\x00' * 8
def b(s): return s.encode() if isinstance(s, str) else s
def raw(name, kind=b'0', link=b'', prefix=b'', magic=USTAR, size=0, data=b''):
    h = bytearray(512)
    def put(at, value): h[at:at + len(value)] = value
    put(0, b(name)); put(100, b'0000644\x00'); put(108, b'0000000\x00'); put(116, b'0000000\x00')
    put(124, b'%011o\x00' % size); put(136, b'00000000000\x00'); put(156, b(kind)); put(157, b(link))
    put(257, magic); put(345, b(prefix)); put(148, b' ' * 8)
    put(148, b'%06o\x00 ' % sum(h))
    out.fileobj.write(bytes(h) + data + bytes(-len(data) % 512))
    out.offset += 512 + len(data) + (-len(data) % 512)
def zero():
    out.fileobj.write(bytes(512))
    out.offset += 512
)";

} // namespace

// Searches the PATH for the same `python3` that `craftedTar` starts, so a test can ask before it
// relies on it.
bool haveCraftedTars()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

// Returns an empty array on failure. `error` may be null and is set only when the Python run
// fails, not when the finished file cannot be opened.
QByteArray craftedTar(const QString& folder, const char* script, const char* format, QString* error)
{
    const QString file = QDir(folder).filePath(QStringLiteral("t.tar"));
    // Removes the archive of an earlier call, so that it cannot be taken for the new one.
    QFile::remove(file);
    QProcess python;
    // With `-c`, `sys.argv[1]` is the file and `sys.argv[2]` the format. The newline before
    // `out.close()` ends a script whose last line has none.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPrelude) + QString::fromUtf8(script)
                                                                        + QStringLiteral("\nout.close()\n"),
                                             file, QString::fromLatin1(format)});
    const bool ran = python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    if (!ran) {
        if (error)
            *error = QString::fromLocal8Bit(python.readAllStandardError());
        return {};
    }
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tk::multiboot::testing
