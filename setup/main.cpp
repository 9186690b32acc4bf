// valmora-setup <root>: lays out a data root and names it in davidaz.ini.
#include "dataroot.h"
#include "settings.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: valmora-setup <data root>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    setup::Options options;
    options.root = fs::absolute(argv[1]).lexically_normal().string();
    if (options.root.size() > 1 && options.root.back() == '/')
        options.root.pop_back();
    options.programs = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.windowsDirectory = settings::windowsDirectory();
    try {
        for (const auto& line : setup::layOut(options))
            std::cout << line << "\n";
    } catch (const std::exception& e) {
        std::cerr << "valmora-setup: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
