// valmora-setup [--sample] <root>: lays out a data root and names it in davidaz.ini; with
// --sample a new root receives the sample river system.
#include "setup/dataroot/dataroot.h"
#include "setup/sample.h"
#include "platform/settings/settings.h"

#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

const char* const kUsage = "usage: valmora-setup [--sample] <data root>\n";

} // namespace

int main(int argc, char** argv)
{
    // A word starting with '-' is an option, never a root: an unknown one lays out nothing.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (argv[i][0] == '-' && std::strcmp(argv[i], "--sample") != 0) {
            std::cerr << "valmora-setup: unknown option " << argv[i] << "\n" << kUsage;
            return 2;
        }
    }
    const bool sample = argc == 3 && std::strcmp(argv[1], "--sample") == 0;
    if (argc != 2 + (sample ? 1 : 0)) {
        std::cerr << kUsage;
        return 2;
    }
    namespace fs = std::filesystem;
    setup::Options options;
    options.root = fs::absolute(argv[argc - 1]).lexically_normal().string();
    if (options.root.size() > 1 && options.root.back() == '/')
        options.root.pop_back();
    options.programs = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.windowsDirectory = settings::windowsDirectory();
    try {
        for (const auto& line : sample ? setup::layOutWithSample(options, VALMORA_SAMPLE_DIR) : setup::layOut(options))
            std::cout << line << "\n";
    } catch (const std::exception& e) {
        std::cerr << "valmora-setup: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
