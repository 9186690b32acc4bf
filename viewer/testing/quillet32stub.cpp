// Exports the rendering library's C functions and records each call as one line of text,
// which tests read back through StubCalls().
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// Grows with each recorded call and is not cleared, so the text covers all calls since the library
// was loaded.
std::string calls;

// pages is read only for count entries, so it may be null when count is 0. Pages 1 and 3 appear as
// [1,3], no pages as [].
void record(const char* name, const void* a, const void* b, const char* text, int count,
            const std::int16_t* pages, float x, float y, float scale, float textScale)
{
    char line[512];
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(pages[i]);
    std::snprintf(line, sizeof line, "%s %p %p %s %d [%s] %g %g %g %g\n", name, a, b, text, count, list.c_str(),
                  double(x), double(y), double(scale), double(textScale));
    calls += line;
}
} // namespace

extern "C" {

// Default visibility keeps the function exported even in a build that hides symbols, and C linkage
// keeps its plain name for a lookup by name.
__attribute__((visibility("default"))) int DrawPlot(void* reference, void* target, const char* path,
                                                             int count, const std::int16_t* pages, float x,
                                                             float y, float scale, float textScale)
{
    record("DrawPlot", reference, target, path, count, pages, x, y, scale, textScale);
    return -1;
}

__attribute__((visibility("default"))) int PrintPlot(void* device, const char* path, int count,
                                                              const std::int16_t* pages, float x, float y,
                                                              float scale, float textScale)
{
    // There is one handle here, so it is given twice to keep the columns the same as for DrawPlot.
    record("PrintPlot", device, device, path, count, pages, x, y, scale, textScale);
    return -1;
}

__attribute__((visibility("default"))) int hDC_StartDoc(void* device, const char* title)
{
    record("hDC_StartDoc", device, device, title, 0, nullptr, 0, 0, 0, 0);
    return 1;
}

// The pointer leads into calls itself and may become invalid with the next recorded call, so copy
// the text first.
__attribute__((visibility("default"))) const char* StubCalls() { return calls.c_str(); }

} // extern "C"
