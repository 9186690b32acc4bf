/*
 * Hands the arguments, without the program's name, and the standard streams to cmd::run.
 */
#include "platform/cmd/cmd.h"

#include <iostream>

int main(int argc, char** argv)
{
    return cmd::run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
