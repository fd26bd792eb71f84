#pragma once
// The window shown while the desktop server starts. It stays up for at least two seconds from its
// showing, so that it is seen even when start-up is quick, without holding up the event loop.

#include <QPixmap>

namespace tessary {

inline constexpr double kSplashMinimumSeconds = 2.0;

// Milliseconds the splash must still stay up when it was shown at `shownAt` and it is `now`
// (seconds of a steady clock): the rest of the minimum, never below 0.
int SplashRemainingMs(double shownAt, double now, double minimumSeconds = kSplashMinimumSeconds);

// The splash picture: the program's name and version, drawn here rather than shipped.
QPixmap MakeSplashPixmap();

}  // namespace tessary
