/*
 * Checks the panel size file. serializePanelSizes writes the compact and expanded sizes as
 * two-number arrays in a fixed indented layout, and parsePanelSizes turns text back into
 * PanelSizes or nullopt. Text in that layout must come back byte for byte. Other valid JSON
 * layouts and unknown keys are read, and malformed, incomplete, duplicated or mistyped input gives
 * nothing.
 */
#include "core/PanelSizeFile.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

// What default PanelSizes must serialize to: compact 424 × 700 and expanded 984 × 760, whole
// numbers written with .0.
constexpr const char* kDefaultsFile =
    "{\n  \"compact\": [\n    424.0,\n    700.0\n  ],\n  \"expanded\": [\n    984.0,\n    760.0\n  ]\n}";

TEST(PanelSizeFile, WritesTheDefaultsInTheDocumentedShape) {
  EXPECT_EQ(serializePanelSizes(PanelSizes{}), kDefaultsFile);
}

TEST(PanelSizeFile, ValidFilesRoundTripByteForByte) {
  const char* files[] = {
      kDefaultsFile,
      "{\n  \"compact\": [\n    500.0,\n    800.0\n  ],\n  \"expanded\": [\n    1200.0,\n    900.0\n  ]\n}",
      "{\n  \"compact\": [\n    424.5,\n    700.25\n  ],\n  \"expanded\": [\n    0.1,\n    1e+20\n  ]\n}",
  };
  // Parsing then writing again must give the input back exactly, including 0.1 and 1e+20, so the
  // writer's number format has to match these spellings.
  for (const char* text : files) {
    const auto parsed = parsePanelSizes(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(serializePanelSizes(*parsed), text);
  }
}

TEST(PanelSizeFile, ReadsWhatItWrote) {
  const PanelSizes sizes{{384, 560}, {1874, 998}};
  EXPECT_EQ(parsePanelSizes(serializePanelSizes(sizes)), sizes);
}

// Whitespace, key order, integers without .0 and unknown keys, even nested ones reusing a known
// name, do not affect the result.
TEST(PanelSizeFile, ReadsCompactFormsAndIgnoresUnknownKeys) {
  const std::pair<const char*, PanelSizes> cases[] = {
      {R"({"compact":[500,800],"expanded":[1000,900]})", {{500, 800}, {1000, 900}}},
      {R"({"expanded":[1000,900],"compact":[500.5,800],"theme":"dark"})", {{500.5, 800}, {1000, 900}}},
      {" \n{\"compact\":[1,2],\"expanded\":[3,4],\"nested\":{\"compact\":1}}\n", {{1, 2}, {3, 4}}},
  };
  for (const auto& [text, sizes] : cases) EXPECT_EQ(parsePanelSizes(text), sizes) << text;
}

TEST(PanelSizeFile, AnythingInvalidGivesNothing) {
  // Each row fails on its own account. Duplicate keys are refused even inside an unknown nested
  // object, and both sizes must be present.
  const char* invalid[] = {
      R"({"compact":[500,800]})",                                          // only compact present
      R"({"expanded":[500,800]})",                                         // only expanded present
      R"({"compact":[500,800],"expanded":[1000,900],"compact":[1,2]})",    // duplicate key
      R"({"compact":[500,800],"expanded":[1000,900],"x":{"a":1,"a":2}})",  // duplicate inside an unknown key
      R"({"compact":"500x800","expanded":[1000,900]})",                    // wrong type
      R"({"compact":[500,"800"],"expanded":[1000,900]})",                  // wrong element type
      R"({"compact":[500],"expanded":[1000,900]})",                        // one element
      R"({"compact":[500,800,1],"expanded":[1000,900]})",                  // three elements
      R"({"compact":[500,800],"expanded":null})",                          // null
      R"([[500,800],[1000,900]])",                                         // not an object
      R"({"compact":[500,800],"expanded":[1000,900])",                     // malformed
      R"({"compact":[500,800],"expanded":[1000,900]} trailing)",           // trailing text
      "",                                                                  // empty file
      "\xEF\xBB\xBF{\"compact\":[1,2],\"expanded\":[3,4],}",               // trailing comma
  };
  for (const char* text : invalid) EXPECT_EQ(parsePanelSizes(text), std::nullopt) << text;
}

}  // namespace
}  // namespace zelvo
