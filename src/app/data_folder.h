#pragma once
// The data folder holds what lives "beside the program": the log, Slaves.dat and the presets.
// It is the program's own folder when that is writable, otherwise the user's data folder, unless
// the command line names one.

#include <QString>

namespace tessary {

// Chooses the data folder (`requested` when not empty) and creates it; empty when it cannot be made.
QString ChooseDataFolder(const QString& requested);

}  // namespace tessary
