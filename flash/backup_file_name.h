#pragma once
// How the name chosen in the backup save dialog becomes the archive's file name, and the
// folder that the next save dialog opens in.
#include <QString>

namespace tk {

inline constexpr const char* kBackupExtension = ".tkz";

// The chosen name, with ".tkz" appended when it carries no extension of its own: when its
// file part has no suffix, or when it is the name the dialog offered (whose dots belong to the
// offered name, such as "My_Flash_Image_Backup.flash").
QString withBackupExtension(const QString& chosen, const QString& offeredName);

// The folder part of a file name, ending with its separator; empty when there is none.
QString folderWithSeparator(const QString& fileName);

} // namespace tk
