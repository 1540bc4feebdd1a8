#pragma once
// Protection of the password line of the settings file: libsodium's secretbox with a random
// key kept in a file that only the current user can read.
#include <QString>
#include <optional>

namespace tk {

class PasswordVault {
public:
    // Lines that carry a protected password begin with this.
    static constexpr char kPrefix[] = "tkpw1:";

    explicit PasswordVault(QString keyFile);

    static bool isProtected(const QString& line);

    // The protected line for `password`; makes the key file on first use.
    // Throws tk::Error when no key can be read or made.
    QString protect(const QString& password) const;

    // The password of a protected line; nullopt when it does not decrypt with our key.
    std::optional<QString> unprotect(const QString& line) const;

    const QString& keyFile() const { return keyFile_; }

private:
    std::optional<QByteArray> readKey() const;
    QByteArray readOrMakeKey() const;

    QString keyFile_;
};

} // namespace tk
