// Fontconfig keeps its caches for the life of the process; the App registers the game's fonts,
// so that library alone is excused. A leak of ours still fails the test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
