#pragma once
// The rendering library libquillet32.so, loaded into the viewer and its functions bound by
// name at their first call. Device contexts are the library's own device objects, passed
// through as opaque handles.
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

class RenderLibrary {
public:
    // Looks for the library in these folders in turn, then by name on the loader's path.
    explicit RenderLibrary(std::vector<std::string> folders);
    ~RenderLibrary();
    RenderLibrary(const RenderLibrary&) = delete;
    RenderLibrary& operator=(const RenderLibrary&) = delete;

    // The folders beside the running program: its own, then ../lib.
    static std::vector<std::string> BesideProgram();

    // Results as the library gives them (-1 drawn, 0 failed); 0 too when the library or the
    // function cannot be bound, which Error() then tells until the next call ("53 ファイルが
    // 見つかりません。 libquillet32.so" when the library cannot be loaded).
    [[nodiscard]] int DrawPlot(void* reference, void* target, const std::string& path, const std::vector<std::int16_t>& pages,
                               float offsetX, float offsetY, float scale, float textScale);
    [[nodiscard]] int PrintPlot(void* device, const std::string& path, const std::vector<std::int16_t>& pages, float offsetX,
                                float offsetY, float scale, float textScale);
    [[nodiscard]] int hDC_StartDoc(void* device, const std::string& title);
    [[nodiscard]] int hDC_EndDoc(void* device);

    const std::string& Error() const { return error_; }

private:
    void* symbol(const char* name);

    std::vector<std::string> folders_;
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace viewer
