#pragma once

class QWidget;

// One step of the practice game as a user plays it, for tests that drive the real program
// (the memory bench's session walk): the coach's button pressed, the element it points at
// tapped, or the activation dialog's pearls picked and the activation pressed. Finds the
// practice game's screen in `window`; false when none is open or the step offers nothing to do.
bool playPracticeStep(QWidget* window);

class TutorialPlayScreen;
// The practice game shown in `window`, if any (one that closed may wait to be deleted).
TutorialPlayScreen* shownPracticeGame(QWidget* window);
