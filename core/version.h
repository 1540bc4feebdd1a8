#pragma once
// The program's name and version as the user, the settings file and the update check see them.
namespace tk {
inline constexpr char kProgramName[] = "Tunerkeeper Ovix";
inline constexpr char kVersion[] = "4.5b dishmend";
inline constexpr char kWindowTitle[] = "Tunerkeeper Ovix - 4.5b dishmend";
} // namespace tk
