// Feeds arbitrary bytes to the language file reader.
#include "core/language_texts.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tk::LanguageTexts texts = tk::parseLanguageFile(bytes);
    for (const QString& t : texts)
        if (t.size() > tk::kTextLineLimit)
            __builtin_trap();
    return 0;
}
