// Lists the records of a plot command file readably: pltdump <file>.
#include "engines/plot/file/plotfile.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pltdump <plot file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": file cannot be opened\n";
        return 1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::cout << plot::dumpPlotFile(content.str());
    return 0;
}
