#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace tk {

// A failure that ends an operation; its text is shown to the user as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The text of an error that no handler took, as the error box shows it: a full stop is
// added when the last character sorts after ".".
QString unhandledErrorText(const QString& text);

} // namespace tk
