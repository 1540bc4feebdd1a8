#include "core/language_texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tk;

namespace {

QByteArray numberedLines(int count, int start = 0)
{
    QByteArray out;
    for (int i = start; i < start + count; ++i)
        out += "text " + QByteArray::number(i) + "\r\n";
    return out;
}

TEST(LanguageFileTest, ReadsExactly238TextsAndEmptiesTheRest)
{
    struct Case {
        const char* name;
        int lines;
        int filled;
    };
    for (const Case& c : {Case{"300 lines", 300, 238}, Case{"10 lines", 10, 10}, Case{"238 lines", 238, 238}}) {
        const LanguageTexts t = parseLanguageFile(numberedLines(c.lines));
        for (int i = 0; i < kTextCount; ++i)
            EXPECT_EQ(t[size_t(i)], i < c.filled ? QStringLiteral("text %1").arg(i) : QString()) << c.name << " " << i;
    }
}

TEST(LanguageFileTest, CommentsDoNotCountButEmptyLinesDo)
{
    const QByteArray bytes = "# header\r\nenglish\r\n#between\r\n\r\nsecond\r\n  # not a comment\r\n";
    const LanguageTexts t = parseLanguageFile(bytes);
    EXPECT_EQ(t[0], QStringLiteral("english"));
    EXPECT_EQ(t[1], QString());
    EXPECT_EQ(t[2], QStringLiteral("second"));
    EXPECT_EQ(t[3], QStringLiteral("  # not a comment"));
}

TEST(LanguageFileTest, LongLineKeepsItsFirst512CharactersAndTheNextLineFollows)
{
    const QByteArray bytes = QByteArray(600, 'x') + "\r\nnext\r\n";
    const LanguageTexts t = parseLanguageFile(bytes);
    EXPECT_EQ(t[0], QString(512, QLatin1Char('x')));
    EXPECT_EQ(t[1], QStringLiteral("next"));
}

TEST(LanguageFileTest, DecodesWindows1252)
{
    const LanguageTexts t = parseLanguageFile("Caf\xe9 \x80 5\x96" "6 \x81\r\n");
    EXPECT_EQ(t[0], QString::fromUtf8("Caf\u00e9 \u20ac 5\u20136 \u0081"));
}

TEST(LanguageFileTest, FindsLanguagesByTheWholeSuffixSoNamesMayHoldDots)
{
    QTemporaryDir dir;
    for (const char* name : {"English.locale.tkboot.txt", "Portugues.BR.locale.tkboot.txt", "notes.txt",
                             "Deutsch.locale.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto files = findLanguageFiles(dir.path());
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("English"));
    EXPECT_EQ(files[1].name, QStringLiteral("Portugues.BR"));
    EXPECT_EQ(files[1].path, dir.filePath(QStringLiteral("Portugues.BR.locale.tkboot.txt")));
    EXPECT_TRUE(findLanguageFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(LanguageFileTest, ShippedEnglishFileHasEveryText)
{
    const QByteArray source = qgetenv("TK_SOURCE_DIR");
    if (source.isEmpty())
        GTEST_SKIP() << "TK_SOURCE_DIR not set";
    QFile f(QString::fromLocal8Bit(source) + QStringLiteral("/resources/Locale/English.locale.tkboot.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const LanguageTexts t = parseLanguageFile(bytes);
    EXPECT_EQ(t[0], QStringLiteral("english"));
    for (int i = 0; i < kTextCount; ++i)
        EXPECT_FALSE(t[size_t(i)].trimmed().isEmpty()) << "text " << i;
    int texts = 0;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            ++texts;
    EXPECT_EQ(texts, kTextCount) << "the file holds lines beyond the last text";
}

} // namespace
