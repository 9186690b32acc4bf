/*
 * Forwards draw, print and document calls to a shared library opened on demand. Each of these
 * calls asks symbol() for its function, which loads the library if no handle is held yet; texts
 * are then converted from UTF-8 to CP932 and the other arguments passed through. The handle serves
 * later calls until the destructor closes it, while the function address is looked up anew each
 * time.
 */
#include "viewer/rules/renderlib.h"

#include "platform/msg/errors.h"
#include "platform/text/cp932.h"

#include <dlfcn.h>
#include <filesystem>

namespace viewer {
namespace {

const char* const LibraryName = "libquillet32.so";

// The exported functions, with the library's C signatures: texts and paths are CP932.
using DrawPlotFn = int (*)(void*, void*, const char*, int, const std::int16_t*, float, float, float,
                                    float);
using PrintPlotFn = int (*)(void*, const char*, int, const std::int16_t*, float, float, float,
                                     float);
using StartDocFn = int (*)(void*, const char*);
using EndDocFn = int (*)(void*);

} // namespace

RenderLibrary::RenderLibrary(std::vector<std::string> folders) : folders_(std::move(folders)) {}

RenderLibrary::~RenderLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

std::vector<std::string> RenderLibrary::BesideProgram()
{
    std::error_code ec;
    // The link names the running binary whatever the working folder: /opt/q/bin/viewer gives
    // /opt/q/bin, then /opt/q/lib. If it cannot be read, the empty list leaves only the loader's
    // path.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return {self.parent_path().string(), (self.parent_path().parent_path() / "lib").string()};
}

void* RenderLibrary::symbol(const char* name)
{
    error_.clear();
    if (!handle_) {
        for (const std::string& folder : folders_) {
            const std::string path = folder + "/" + LibraryName;
            // A copy that exists but does not load leaves the handle null, so the search goes on
            // with the next folder.
            if (std::filesystem::exists(path) && (handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)))
                break;
        }
        // A name without a slash makes dlopen search the loader's own path. A failure is not
        // remembered: the next call tries every place again.
        if (!handle_)
            handle_ = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            error_ = std::to_string(msg::ErrFileNotFound) + " " + msg::errorText(msg::ErrFileNotFound) + " " + LibraryName;
            return nullptr;
        }
    }
    void* f = ::dlsym(handle_, name);
    if (!f)
        error_ = std::string(LibraryName) + ": " + name;
    return f;
}

int RenderLibrary::DrawPlot(void* reference, void* target, const std::string& path,
                            const std::vector<std::int16_t>& pages, float offsetX, float offsetY, float scale,
                            float textScale)
{
    // The cast is unchecked, so DrawPlotFn must match the export's parameters exactly.
    auto f = reinterpret_cast<DrawPlotFn>(symbol("DrawPlot"));
    if (!f)
        return 0;
    // The converted path is a temporary that lives only until the call returns.
    return f(reference, target, cp932::fromUtf8(path).c_str(), int(pages.size()), pages.data(), offsetX,
             offsetY, scale, textScale);
}

int RenderLibrary::PrintPlot(void* device, const std::string& path, const std::vector<std::int16_t>& pages,
                             float offsetX, float offsetY, float scale, float textScale)
{
    auto f = reinterpret_cast<PrintPlotFn>(symbol("PrintPlot"));
    if (!f)
        return 0;
    return f(device, cp932::fromUtf8(path).c_str(), int(pages.size()), pages.data(), offsetX, offsetY,
             scale, textScale);
}

int RenderLibrary::hDC_StartDoc(void* device, const std::string& title)
{
    auto f = reinterpret_cast<StartDocFn>(symbol("hDC_StartDoc"));
    return f ? f(device, cp932::fromUtf8(title).c_str()) : 0;
}

int RenderLibrary::hDC_EndDoc(void* device)
{
    auto f = reinterpret_cast<EndDocFn>(symbol("hDC_EndDoc"));
    return f ? f(device) : 0;
}

} // namespace viewer
