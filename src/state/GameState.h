#pragma once

// The app's phase; each screen sets it when it becomes visible. Only Game arms the
// connectivity watch.
enum class GameState { Menu = 0, Game = 1, Finish = 2 };
