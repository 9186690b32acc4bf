/*
 * Builds one template tree on the first call, copies its root into each requested root, then
 * applies the caller's options.
 */
#include "setup/testing/templateroot.h"

#include "platform/testing/scratch.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace setup {

void layOutFromTemplate(const Options& options)
{
    // Removed with its scratch folder when the test program ends.
    static const std::unique_ptr<testsupport::ScratchDir> templateRoot = [] {
        auto dir = std::make_unique<testsupport::ScratchDir>("valmora_template");
        layOut({(*dir / "root").string(), "", (*dir / "windows").string()});
        return dir;
    }();
    // fs::copy would not create missing parent folders.
    fs::create_directories(options.root);
    fs::copy(*templateRoot / "root", options.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Must follow the copy, which overwrites files of the same name with the template's.
    layOut(options);
}

} // namespace setup
