#pragma once
// The characters typed since the last Enter, kept so that the folder list can follow a
// "cd" that the user types. A line that holds "cd" anywhere is taken as a change of
// folder: to "/" when it is shorter than four characters with its CR, else to its
// characters from the fourth up to the CR.
#include <QString>

#include <optional>

namespace tk {

class TypedLine {
public:
    // One typed character (Backspace, 8, removes the last one). At CR (13) the line ends:
    // returns the folder to follow when it held "cd".
    std::optional<QString> type(char character);
    const QString& text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    QString m_text;
};

} // namespace tk
