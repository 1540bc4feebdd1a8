#include "core/password_vault.h"

#include "core/error_text.h"
#include "core/platform_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace tk {
namespace {

void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(QStringLiteral("The cryptography library could not start"));
}

} // namespace

PasswordVault::PasswordVault(QString keyFile) : keyFile_(std::move(keyFile)) {}

bool PasswordVault::isProtected(const QString& line) { return line.startsWith(QLatin1String(kPrefix)); }

std::optional<QByteArray> PasswordVault::readKey() const
{
    QFile f(keyFile_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

QByteArray PasswordVault::readOrMakeKey() const
{
    initSodium();
    if (auto key = readKey())
        return *key;
    QString why;
    const QString folder = QFileInfo(keyFile_).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo::exists(keyFile_) && !QFile::remove(keyFile_)) // a damaged key protects nothing
        throw Error(QStringLiteral("Cannot replace the damaged key file %1").arg(QDir::toNativeSeparators(keyFile_)));
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    if (!platform::writeNewPrivateFile(keyFile_, key, &why))
        throw Error(QStringLiteral("Cannot write the key file %1: %2").arg(QDir::toNativeSeparators(keyFile_), why));
    return key;
}

QString PasswordVault::protect(const QString& password) const
{
    const QByteArray key = readOrMakeKey();
    const QByteArray plain = password.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return QLatin1String(kPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> PasswordVault::unprotect(const QString& line) const
{
    if (!isProtected(line) || sodium_init() < 0)
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(line.mid(int(sizeof kPrefix) - 1).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray& box = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const size_t cipherLen = size_t(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(qsizetype(cipherLen - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherLen, nonce,
                                   reinterpret_cast<const unsigned char*>(key->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace tk
