#include "common/share/vcd/colordb/color_image_database.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "support/out_of_memory.h"
#include "support/temporary_folder.h"

namespace {

const std::string sample = GUNWALE_SOURCE_DIR "/data/samples/colour-images.txt";

// Loads a database written from text.
class ColorDatabaseTest : public ::testing::Test {
protected:
    bool load(const std::string& text) {
        database_.setFileName(folder_.write("db.txt", text));
        return database_.load();
    }
    testsupport::TemporaryFolder folder_;
    ColorImageDatabase database_;
};

class FixedComparer final : public HistogramComparer {
public:
    explicit FixedComparer(float value) : value_(value) {}
    // The value times the first bin's weight of b, so rows differ.
    float distance(const C_VCDByteHistogram& a, const C_VCDByteHistogram& b) const override {
        return value_ * (1 + b[0]) + (histogramSum(a) > 0 ? 0.0f : 0.5f);
    }
    void prepare(C_VCDByteHistogram&, C_VCDByteHistogram&) const override { ++prepared; }
    mutable int prepared = 0;

private:
    float value_;
};

TEST_F(ColorDatabaseTest, LoadsTheSampleAndCountsItsRecords) {
    ColorImageDatabase db(sample);
    ASSERT_TRUE(db.load());
    ASSERT_EQ(db.entries().size(), 18u);
    EXPECT_EQ(db.countRecords(), 18u);
    const ColorImageEntry& first = db.entries()[0];
    EXPECT_EQ(first.objectId, 3u);
    EXPECT_EQ(first.time, 915148800ull * 90000 + 120 * 90);
    EXPECT_EQ(first.box[0], 310);
    EXPECT_EQ(first.box[3], 320);
    EXPECT_EQ(first.histogram1[0x0e], 0x72);
    EXPECT_EQ(first.histogram3[0x0e], 0xc8);
    EXPECT_TRUE(first.name.empty());
    ColorImageDatabase none("/nonexistent/db.txt");
    EXPECT_FALSE(none.load());
    EXPECT_EQ(none.countRecords(), 0u);
}

TEST_F(ColorDatabaseTest, ReaderRules) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t entries;
    };
    const Case cases[] = {
        {"only comments", "# one\n# two\n", 0},
        {"a record that breaks off keeps the ones before", "C 1 0 0 1 2 3 4 0 0 0 -\nC 2 0 0 1 2\nC 3 0 0 1 2 3 4 0 0 0 -\n",
         1},
        {"reading stops at another line", "C 1 0 0 1 2 3 4 0 0 0 a\nX\nC 2 0 0 1 2 3 4 0 0 0 b\n", 1},
        {"bad histogram text ends it", "C 1 0 0 1 2 3 4 0zz1 0 0 -\n", 0},
        {"carriage returns", "# c\r\nC 1 0 0 1 2 3 4 0 0 0 name\r\nC 2 0 0 1 2 3 4 0 0 0 -\r\n", 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.what;
        EXPECT_EQ(database_.entries().size(), c.entries) << c.what;
        EXPECT_EQ(database_.countRecords(), c.entries) << c.what;
    }
    ASSERT_TRUE(load("C 1 0 0 1 2 3 4 0 0 0 name\r\n"));
    EXPECT_EQ(database_.entries()[0].name, "name");
}

TEST_F(ColorDatabaseTest, HistogramTextAndSaveRoundTrip) {
    // Bin 0xc0 is outside the histogram and is skipped.
    ASSERT_TRUE(load("C 7 12 345 -1 2 3 4 c0ff0105 0 0102 my image.png\n"));
    const ColorImageEntry& e = database_.entries()[0];
    EXPECT_EQ(e.histogram1[1], 5);
    EXPECT_EQ(histogramSum(e.histogram1), 5u);
    EXPECT_EQ(histogramSum(e.histogram2), 0u);
    EXPECT_EQ(e.name, "my image.png");
    std::ostringstream saved;
    database_.save(saved);
    EXPECT_EQ(saved.str(), "C 7 12 345 -1 2 3 4 0105 0 0102 my image.png\n");
    ASSERT_TRUE(load(saved.str()));
    std::ostringstream again;
    database_.save(again);
    EXPECT_EQ(again.str(), saved.str());
    // A name over the limit is cut; an empty one is saved as "-".
    ASSERT_TRUE(load("C 1 0 0 1 2 3 4 0 0 0 " + std::string(2000, 'n') + "\n"));
    EXPECT_EQ(database_.entries()[0].name.size(), kColorDatabaseLineMax);
    database_.entries()[0].name.clear();
    std::ostringstream dash;
    database_.save(dash);
    EXPECT_EQ(dash.str(), "C 1 0 0 1 2 3 4 0 0 0 -\n");
}

TEST_F(ColorDatabaseTest, TimeZeroIsTheStartOf2000) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(formatEntryTime(0), "01.01.2000 00:00:00.000");
    EXPECT_EQ(formatEntryTime(90000ull * 61 + 90 * 7), "01.01.2000 00:01:01.007");
    if (saved != nullptr) ::setenv("TZ", previous.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(HistogramToColorList, ThresholdAndGreyLevels) {
    C_VCDByteHistogram h = {};
    h[0 * 16 + 3 * 4 + 2] = 12;  // not above 13, although above the threshold asked for
    h[5 * 16 + 2 * 4 + 1] = 40;
    h[7 * 16 + 1 * 4 + 3] = 90;
    for (int hue = 0; hue < 12; ++hue) h[hue * 16 + 0 * 4 + 2] = 2;  // grey level 2: sum 24
    C_VCDHSVColorList list;
    histogramToColorList(list, h, 10, 5, false);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0].bin, 7 * 16 + 1 * 4 + 3);
    EXPECT_EQ(list.entries[0].weight, 90);
    EXPECT_EQ(list.entries[1].bin, 5 * 16 + 2 * 4 + 1);
    EXPECT_EQ(list.entries[2].bin, 2);  // the grey level's bin is its level
    EXPECT_EQ(list.entries[2].weight, 24);
    histogramToColorList(list, h, 1, 0, false);
    EXPECT_EQ(list.count, 1);
    C_VCDByteHistogram empty = {};
    histogramToColorList(list, empty, 10, 0, false);
    EXPECT_EQ(list.count, 0);
}

TEST_F(ColorDatabaseTest, ScoresAndDistanceRows) {
    ASSERT_TRUE(load("C 1 0 0 1 2 3 4 0001 0002 0003 -\nC 2 0 0 1 2 3 4 0004 0 0 -\n"));
    const FixedComparer comparer(0.1f);
    database_.scoreMethod("fixed", comparer);
    const C_VCDFloatSeries* s = database_.scores("fixed");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->count(), 2u);
    EXPECT_FLOAT_EQ(s->first()[0], 0.2f);   // 0.1 x (1 + 1)
    EXPECT_FLOAT_EQ(s->second()[0], 0.2f);
    EXPECT_FLOAT_EQ(s->third()[0], 0.2f);   // histogram 3 has one bin: itself
    EXPECT_FLOAT_EQ(s->first()[1], 0.5f + 0.5f);  // empty reference
    EXPECT_FLOAT_EQ(s->third()[1], 0.0f);  // empty histogram 3
    database_.fillDistanceRow("fixed", comparer, 0);
    database_.fillDistanceRow("fixed", comparer, 3);
    EXPECT_EQ(database_.distances("fixed"), nullptr);
    database_.fillDistanceRow("fixed", comparer, 2);
    const std::vector<float>* m = database_.distances("fixed");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->size(), 4u);
    EXPECT_FLOAT_EQ((*m)[2], 0.2f);
    EXPECT_FLOAT_EQ((*m)[3], 0.5f);
    EXPECT_EQ(comparer.prepared, 1);
    const FixedComparer nan(std::numeric_limits<float>::quiet_NaN());
    database_.fillDistanceRow("nan", nan, 1);
    EXPECT_FLOAT_EQ((*database_.distances("nan"))[0], 0.0f);
    // A series with a value that is no number reports "error".
    database_.scoreMethod("nan", nan);
    std::ostringstream html;
    database_.writeHtmlReport(html);
    EXPECT_NE(html.str().find("<tr><td>nan</td><td colspan=\"3\">error</td></tr>"), std::string::npos);
}

TEST_F(ColorDatabaseTest, AverageHistogramAndColours) {
    ASSERT_TRUE(load("C 1 0 0 1 2 3 4 0114 0 0 -\nC 2 0 0 1 2 3 4 0114021e 0 0 -\n"));
    float average[hsvBinCount];
    database_.averageHistogram(average);
    EXPECT_FLOAT_EQ(average[1], 40.0f / 70.0f);
    EXPECT_FLOAT_EQ(average[2], 30.0f / 70.0f);
    float colours[hsvBinCount];
    database_.averageColours(colours, 5);
    // Bin 1 is grey level 1 of sector 0 (20), bin 2 grey level 2 (30):
    // entry 1 gives 1 to level 1, entry 2 gives 0.4 and 0.6.
    EXPECT_FLOAT_EQ(colours[1], 1.4f / 2.0f);
    EXPECT_FLOAT_EQ(colours[2], 0.6f / 2.0f);
}

TEST_F(ColorDatabaseTest, ReportsAreWellFormedAndEscaped) {
    ColorImageDatabase db(sample);
    ASSERT_TRUE(db.load());
    db.scoreMethod("emd", earthMoverComparer());
    db.scoreMethod("intersection", intersectionComparer());
    std::ostringstream html;
    db.writeHtmlReport(html);
    const std::string text = html.str();
    EXPECT_EQ(text.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", 0), 0u);
    EXPECT_EQ(text.find(" id=\"c"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str())) << "the report is not well-formed";
    EXPECT_STREQ(doc.child("html").child("head").child_value("title"), "HSV ColorImage Database");
    // One colour table and one method table per entry, and the summary.
    int tables = 0;
    for (pugi::xml_node t = doc.child("html").child("body").child("table"); t; t = t.next_sibling("table")) ++tables;
    EXPECT_EQ(tables, 1 + 2 * 18);
    std::ostringstream report;
    db.writeTextReport(report);
    EXPECT_EQ(report.str().rfind("Method\t\tMin/Median/Mean/Max (best=100)\t\t", 0), 0u);
    EXPECT_NE(report.str().find("\nemd\t\t"), std::string::npos);
    EXPECT_NE(report.str().find("\nintersection\t\t"), std::string::npos);

    ASSERT_TRUE(load("C 1 0 0 1 2 3 4 0114 0 0 a<b>&\"c.png\n"));
    std::ostringstream named;
    database_.writeHtmlReport(named);
    EXPECT_NE(named.str().find("src=\"a&lt;b&gt;&amp;&quot;c.png\""), std::string::npos);
    EXPECT_EQ(named.str().find("a<b>"), std::string::npos);
}

TEST_F(ColorDatabaseTest, ComparersFavourTheSameClothes) {
    ColorImageDatabase db(sample);
    ASSERT_TRUE(db.load());
    for (const HistogramComparer* comparer : {&earthMoverComparer(), &intersectionComparer()}) {
        for (std::size_t n = 1; n <= db.entries().size(); ++n) db.fillDistanceRow("m", *comparer, n);
        const std::vector<float>& m = *db.distances("m");
        const std::size_t count = db.entries().size();
        // Object 3 (red) is nearer to itself in another frame than to object
        // 5 (blue): entries 0, 6 and 12 are object 3, entry 2 object 5.
        EXPECT_GT(m[0 * count + 6], m[0 * count + 2]);
        for (std::size_t i = 0; i < count; ++i) EXPECT_NEAR(m[i * count + i], 1.0f, 1e-5) << i;
        std::ostringstream page;
        db.writeSimilarityPage(page, "m", 1);
        EXPECT_NE(page.str().find("Similar Object to this selected Object (1):"), std::string::npos);
        EXPECT_LT(page.str().find("Image 7<"), page.str().find("Image 3<"));
    }
}

TEST(ColorDatabaseStreams, AFailingCloseStaysInTheDestructor) {
    auto db = std::make_unique<ColorImageDatabase>();
    db->htmlStream().open("/dev/full");
    ASSERT_TRUE(db->htmlStream().is_open());
    db->htmlStream() << std::string(100, 'x');  // held in the buffer until the close
    db->htmlStream().exceptions(std::ios::badbit | std::ios::failbit);
    EXPECT_NO_THROW(db.reset());
}

TEST(ColorConvertTest, AgreesWithTheColorsysTable) {
    std::ifstream in(GUNWALE_SOURCE_DIR "/tests/common/share/vcd/scene/data/hsv_colorsys.txt");
    ASSERT_TRUE(in);
    ColorConvert* convert = createColorConvert();
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->colors.count, 0);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        int r, g, b, hue, sat, val, bin;
        if (!(s >> kind) || kind != "rgb" || !(s >> r >> g >> b >> hue >> sat >> val >> bin)) continue;
        EXPECT_EQ(convert->rgbToBin(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b)),
                  bin)
            << line;
        ++rows;
    }
    EXPECT_GT(rows, 100);
    destroyColorConvert(convert);
    // Without memory there is no instance, and nothing is left behind.
    EXPECT_TRUE(oom::sweep([] {
        ColorConvert* c = createColorConvert();
        if (c == nullptr) return false;
        destroyColorConvert(c);
        return true;
    }));
}

}  // namespace
