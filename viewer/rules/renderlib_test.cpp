/*
 * Checks, against a stub library that records its calls, that the wrapper finds the library, binds
 * its functions and passes the arguments on with only the text encoding changed. The failing case
 * needs a process where the library is not loaded yet, so it comes before the stub is opened.
 */
#include "viewer/rules/renderlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>

TEST(RenderLibrary, BindsTheExportsByNameAtFirstCall)
{
    // Without the library every call fails and says why.
    if (::dlopen("libquillet32.so", RTLD_NOW | RTLD_NOLOAD) == nullptr) {
        viewer::RenderLibrary missing({"/nonexistent"});
        EXPECT_EQ(missing.DrawPlot(nullptr, nullptr, "x", {1}, 0, 0, 6, 6), 0);
        EXPECT_EQ(missing.Error(), "53 ファイルが見つかりません。 libquillet32.so");
    }

    // The first folder does not exist, so success shows that the search moves on to the second.
    viewer::RenderLibrary lib({"/nonexistent", QUILLET32_STUB_DIR});
    int reference = 0, target = 0;
    EXPECT_EQ(lib.DrawPlot(&reference, &target, "/data 03/河道.plt", {2}, 1000, -674.5f, 12, 12), -1);
    EXPECT_EQ(lib.hDC_StartDoc(&reference, "流下能力図"), 1);
    EXPECT_EQ(lib.PrintPlot(&reference, "/p.plt", {}, 0, 0, 20, 20), -1);
    EXPECT_EQ(lib.hDC_EndDoc(&reference), 0); // not exported by the stand-in
    EXPECT_EQ(lib.Error(), "libquillet32.so: hDC_EndDoc");

    // RTLD_NOLOAD gives the copy lib has already loaded, with the calls it recorded, and still
    // adds a reference that the dlclose at the end gives back.
    void* stub = ::dlopen(QUILLET32_STUB_DIR "/libquillet32.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(stub, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(::dlsym(stub, "StubCalls"))();
    char ref[32], tgt[32];
    std::snprintf(ref, sizeof ref, "%p", static_cast<void*>(&reference));
    std::snprintf(tgt, sizeof tgt, "%p", static_cast<void*>(&target));
    // Paths and titles reach the library as CP932.
    EXPECT_EQ(std::string(calls), std::string("DrawPlot ") + ref + " " + tgt + " /data 03/\x89\xcd\x93\xb9.plt 1 [2] 1000 -674.5 12 12\n" +
                                      "hDC_StartDoc " + ref + " " + ref + " \x97\xac\x89\xba\x94\x5c\x97\xcd\x90\x7d 0 [] 0 0 0 0\n" +
                                      "PrintPlot " + ref + " " + ref + " /p.plt 0 [] 0 0 20 20\n");
    ::dlclose(stub);
}
