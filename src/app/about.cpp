/*
 * Joins the program name, the version with its bit width, and the running Qt version into three
 * lines.
 */
#include "app/about.h"

#include <QtGlobal>

namespace tessary {

QString AboutText() {
  return QString::fromLatin1(kProgramName) + QStringLiteral("\nVersion ") +
         QString::fromLatin1(kProgramVersion) + QString::fromLatin1(kProgramBits) + QStringLiteral("\nQt ") +
         QString::fromLatin1(qVersion());
}

}  // namespace tessary
