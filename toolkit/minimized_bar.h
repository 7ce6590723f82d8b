#pragma once

#include <string>

#include "toolkit/font.h"
#include "toolkit/picture.h"
#include "toolkit/types.h"

// Where no window manager keeps an iconified window (nor a task bar shows one), the minimised
// program is this small bar at the bottom left of the screen, titled with the program's title,
// as the platform the design was made for shows a minimised window when no task bar runs: a
// click on it brings the program back, so a minimise never loses the program.
constexpr int kMinimizedBarWidth = 200;
constexpr int kMinimizedBarHeight = 28;

// Draws the bar into a bitmap of its size: `colour`, a frame and the title in `font`.
void RenderMinimizedBar(const std::string& title, const TFont& font, TColor colour, TBitmapData& into);
