#pragma once
// Language files: "<name>.locale.tkboot.txt" in the folder "Locale" next to the program,
// Windows-1252 text. Lines beginning with "#" are comments; every other line, empty ones
// included, is the next of the 238 numbered texts (only its first 512 characters count).
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace tk {

inline constexpr int kTextCount = 238;
inline constexpr int kTextLineLimit = 512;
inline constexpr char kLanguageFolder[] = "Locale";
inline constexpr char kLanguageSuffix[] = ".locale.tkboot.txt";

using LanguageTexts = std::array<QString, kTextCount>;

// Texts 0..237 of a language file's bytes; texts the file does not reach are empty.
LanguageTexts parseLanguageFile(const QByteArray& bytes);

// Windows-1252 bytes as text.
QString decodeWindows1252(QByteArrayView bytes);

struct LanguageFile {
    QString name;   // the file name without the suffix; may hold dots
    QString path;   // full path of the file
};

// The language files of `folder`, sorted by name; empty when the folder is missing.
QList<LanguageFile> findLanguageFiles(const QString& folder);

} // namespace tk
