// The built program with the PNG display: which mode the charts get under
// TABVIEW_MODES, and the pictures it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/table_writer.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

namespace fs = std::filesystem;

struct Picture {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  size_t palette_entries = 0;
  std::string mode;  // the "Screen mode" text chunk
};

uint32_t Be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// The header chunks of a PNG file; nullopt when it is none.
std::optional<Picture> ReadPicture(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  Picture p;
  for (size_t at = 8; at + 8 <= s.size();) {
    const uint32_t len = Be32(s, at);
    const std::string type = s.substr(at + 4, 4);
    const std::string data = s.substr(at + 8, len);
    if (type == "IHDR") {
      p.width = Be32(data, 0);
      p.height = Be32(data, 4);
      p.bit_depth = uint8_t(data[8]);
      p.colour_type = uint8_t(data[9]);
    } else if (type == "PLTE") {
      p.palette_entries = len / 3;
    } else if (type == "tEXt" && data.rfind(std::string("Screen mode\0", 12), 0) == 0) {
      p.mode = data.substr(12);
    }
    at += 12 + len;
  }
  return p;
}

class TabviewScreensTest : public ::testing::Test {
 protected:
  ProcessResult Run(const std::string& table, const std::string& modes, const fs::path& pictures) {
    return RunProcess({TABVIEW_BINARY, table}, dir_.string(),
                      {"TABVIEW_DISPLAY=png:" + pictures.string(), "TABVIEW_MODES=" + modes});
  }

  // What "/T" prints for `table`: the summary.
  std::string TextOnly(const std::string& table) {
    return RunProcess({TABVIEW_BINARY, table, "/T"}, dir_.string()).out;
  }

  ScratchFolder tmp_;
  const fs::path dir_ = tmp_.path();
};

// The line that names a picture written.
std::string Written(const fs::path& picture) { return "Picture written: " + picture.string() + "\n"; }

const std::string kExample = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";

TEST_F(TabviewScreensTest, ModeSelectionThroughTheProgram) {
  struct Case {
    const char* modes;
    const char* message;  // printed instead of the summary, or ""
    const char* mode;     // of the pictures
    uint32_t width, height;
    size_t colours;
  };
  // The list names the adapter's modes.  The first mode found is mapped to
  // the mode used, which the adapter must have too.
  const Case cases[] = {
      {"12,13", "", "12", 640, 480, 16},   // 13 -> 12
      {"13", "", "12", 640, 480, 16},      // a VGA has 12 as well
      {"12,13,2", "", "12", 640, 480, 16},
      {"11", "Cannot switch to a graphics screen mode.\n", "", 0, 0, 0},
      {"10", "Cannot switch to a graphics screen mode.\n", "", 0, 0, 0},
      {"10,9", "", "9", 640, 480, 16},
      {"7,2", "", "2", 640, 480, 2},  // 7 -> 2
      {"7", "", "2", 640, 480, 2},    // an EGA has 2 as well
      {"1,2,7,8,9", "", "9", 640, 480, 16},  // an EGA
      {"3", "", "3", 720, 540, 2},
      {"4", "", "4", 640, 480, 2},
      {"8", "", "8", 640, 480, 16},
      {"1", "", "1", 320, 240, 4},
      {"", "Graphics screenmode required to display charts.\n", "", 0, 0, 0},
      {"5,6", "Graphics screenmode required to display charts.\n", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TABVIEW_MODES=") + c.modes);
    const fs::path pictures = dir_ / (std::string("m") + c.modes) / "nested";
    const ProcessResult r = Run(kExample, c.modes, pictures);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    if (*c.message) {
      EXPECT_EQ(r.out, c.message);  // no summary before it
      EXPECT_FALSE(fs::exists(pictures));
      continue;
    }
    // Each picture named, then the summary, as after "/T".
    EXPECT_EQ(r.out, Written(pictures / "screen-1.png") + Written(pictures / "screen-2.png") +
                         TextOnly(kExample));
    for (const char* name : {"screen-1.png", "screen-2.png"}) {
      const std::optional<Picture> p = ReadPicture(pictures / name);
      ASSERT_TRUE(p.has_value()) << name;
      EXPECT_EQ(p->width, c.width);
      EXPECT_EQ(p->height, c.height);
      EXPECT_EQ(p->bit_depth, 8);
      EXPECT_EQ(p->colour_type, 3);  // palette
      EXPECT_EQ(p->palette_entries, c.colours);
      EXPECT_EQ(p->mode, c.mode);
    }
  }
}

TEST_F(TabviewScreensTest, AChartFailureLeavesItsScreenWithTheMessage) {
  // A compressed transfer without records: the first histogram is empty.
  const std::string table =
      MakeTable({"no records", "", ""}, PaddedTo({{1000, "BSI"}, {2000, "ESI"}}, 4));
  std::ofstream((dir_ / "empty.tab").string(), std::ios::binary) << table;
  const ProcessResult r = Run("empty.tab", "12", dir_ / "pictures");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, Written(dir_ / "pictures" / "screen-1.png") + TextOnly("empty.tab") +
                       "No data in series (N=0)\n");
  EXPECT_TRUE(ReadPicture(dir_ / "pictures" / "screen-1.png").has_value());
  EXPECT_FALSE(fs::exists(dir_ / "pictures" / "screen-2.png"));
}

TEST_F(TabviewScreensTest, UnusableDisplaySettingsAreReported) {
  struct Case {
    std::vector<std::string> env;
    const char* error;
  };
  const Case cases[] = {
      {{"TABVIEW_DISPLAY=png:x", "TABVIEW_MODES=9;10"}, "TABVIEW_MODES=9;10"},
      {{"TABVIEW_DISPLAY=png:x", "TABVIEW_MODES=14"}, "TABVIEW_MODES=14"},
      {{"TABVIEW_DISPLAY=png:"}, "TABVIEW_DISPLAY=png:"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunProcess({TABVIEW_BINARY, kExample}, dir_.string(), c.env);
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);  // one line
  }
}

TEST_F(TabviewScreensTest, APictureThatCannotBeWrittenIsReported) {
  std::ofstream((dir_ / "file").string()) << "x";
  const ProcessResult r = Run(kExample, "12", dir_ / "file" / "pictures");
  EXPECT_NE(r.exit_status, 0);
  EXPECT_NE(r.err.find("cannot create the picture directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tabview
