#include <gtest/gtest.h>

#include "project/EsriHeader.h"
#include "project/RasterConventions.h"
#include "viewer/RasterSidecar.h"

namespace ostrel {
namespace {

// Every element type the run writes reads back from the .hdr it writes, fill included.
TEST(RasterSidecar, ReadsWhatTheRunWrites) {
    GridGeoreference grid;
    grid.pixels = 57;
    grid.lines = 48;
    for (int type : {kUInt8, kUInt16, kInt16, kInt32, kFloat32, kFloat64}) {
        SCOPED_TRACE(type);
        const auto sidecar = ParseRasterSidecar(EsriHeaderText(grid, type, -999.0));
        ASSERT_TRUE(sidecar);
        EXPECT_EQ(sidecar->typeCode, type);
        EXPECT_EQ(sidecar->pixels, 57);
        EXPECT_EQ(sidecar->lines, 48);
        EXPECT_EQ(sidecar->noData, -999.0);
    }
    EXPECT_FALSE(ParseRasterSidecar(EsriHeaderText(grid, kFloat32, std::nullopt))->noData);
}

TEST(RasterSidecar, RefusesWhatCannotBeShown) {
    const std::string good = "NROWS 2\nNCOLS 3\nNBITS 32\nPIXELTYPE FLOAT\n";
    EXPECT_TRUE(ParseRasterSidecar(good));
    EXPECT_FALSE(ParseRasterSidecar(good + "BYTEORDER M\n"));  // big-endian
    EXPECT_FALSE(ParseRasterSidecar(good + "NBANDS 3\n"));
    EXPECT_FALSE(ParseRasterSidecar("NCOLS 3\nNBITS 32\nPIXELTYPE FLOAT\n"));  // no rows
    EXPECT_FALSE(ParseRasterSidecar(good + "NODATA none\n"));
    EXPECT_FALSE(ParseRasterSidecar("NROWS 2\nNCOLS 3\nNBITS 12\n"));
}

// A sidecar the viewer cannot open with still proposes its size, skip bytes, fill and type.
TEST(RasterSidecar, HintKeepsWhatWasUnderstood) {
    const std::string good = "NROWS 2\nNCOLS 3\nNBITS 16\nPIXELTYPE SIGNEDINT\nSKIPBYTES 8\n";
    for (const std::string& refused : {good + "BYTEORDER M\nNODATA -9\n", good + "NBANDS 3\nNODATA -9\n"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(ParseRasterSidecar(refused));
        const auto hint = ParseRasterSidecarHint(refused);
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->lines, 2);
        EXPECT_EQ(hint->pixels, 3);
        EXPECT_EQ(hint->headerBytes, 8);
        EXPECT_EQ(hint->typeCode, kInt16);
        EXPECT_EQ(hint->noData, -9.0);
    }
    EXPECT_EQ(ParseRasterSidecarHint("NROWS 2\nNCOLS 3\nNBITS 12\n")->typeCode, kUInt8);
    EXPECT_FALSE(ParseRasterSidecarHint("NCOLS 3\nNBITS 32\n"));  // no size, nothing to propose
}

}  // namespace
}  // namespace ostrel
