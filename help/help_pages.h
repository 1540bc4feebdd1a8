#pragma once
// Where the help page of one page of the main window lies: in the language's help folder,
// or in the English one when the language has none.
#include <QString>

namespace tk {

struct HelpPage {
    QString path;
    bool fallback = false;  // the English page stands in for the language's
};

// `docsFolder` holds one folder per language and "english"; `page` is "flash.htm",
// "multiboot.htm" or "config.htm".
HelpPage helpPageFor(const QString& docsFolder, const QString& localeFolder, const QString& page);

} // namespace tk
