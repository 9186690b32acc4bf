/*
 * Pins the flow.dsk layout byte by byte: first the columns of a single section line, then a
 * complete small file written through a LineWriter and read back.
 */
#include "engines/flow/files/flowdsk.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace flowfiles;

TEST(FlowDsk, SectionLineColumns)
{
    // The values fill the struct in declaration order, so reordering its fields would break this
    // line. 10.3456 must round to 10.346.
    FlowDskSection s{"    12.400", 10.0f, 11.5f, 13.25f, -1.25f, 1.2f, 10.25f, 5.0f, 10.3456f};
    EXPECT_EQ(flowDskSectionLine(s), "    12.400    10.000    11.500    13.250    -1.250     1.200    10.250"
                                     "     5.000    10.346");
    s.level = 1.0e7f; // too wide for 10.3
    // Offset 10 is the level, the first field after the label.
    EXPECT_EQ(flowDskSectionLine(s).substr(10, 10), "**********");
}

TEST(FlowDsk, WholeFileOfOneRiverWithOneSection)
{
    testsupport::ScratchDir scratch("flowdsk");
    const auto path = scratch / "flowdsk_test.dsk";
    {
        // The inner block destroys the writer before the file is read back.
        eng::LineWriter out(path.string());
        writeFlowDsk(out, "ケース1", "K", 1, {{"本川", {{"     0.000", 3, 4, 5, 6, 1, 3, 0, 3.1f}}}});
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string bytes = all.str();
    std::vector<std::string> lines;
    // Only text ended by CR LF counts as a line, so a missing ending lowers the count checked
    // below.
    for (std::size_t at = 0, cr; (cr = bytes.find("\r\n", at)) != std::string::npos; at = cr + 2)
        lines.push_back(bytes.substr(at, cr - at));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 101u); // case line at full width, CP932
    EXPECT_EQ(lines[1], "    1    1");
    EXPECT_EQ(lines[2].size(), 20u);
    EXPECT_EQ(lines[2].back(), 'K');
    EXPECT_EQ(lines[3], "    1");
    EXPECT_EQ(lines[4].size(), 90u);
}
