#pragma once
// The program's name and version as the About box, the splash and the log show them.

#include <QString>

namespace tessary {

inline constexpr const char* kProgramName = "Tessary Render Server";
inline constexpr const char* kProgramVersion = "16.0b";
inline constexpr const char* kProgramBits = " 64bit";
inline constexpr const char* kAboutTitle = "About Render Server";

// The About box's text: the program, its version, and the Qt it runs on.
QString AboutText();

}  // namespace tessary
