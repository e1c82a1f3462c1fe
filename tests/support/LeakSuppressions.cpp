// Fontconfig keeps its font caches for the life of the process and never frees them; the App
// registers the game's fonts, so every App test would end with that report. Only that library
// is excused: a leak of ours still fails the test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
