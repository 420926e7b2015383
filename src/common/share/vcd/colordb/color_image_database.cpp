/*
 * Keeps a list of image records with three histograms each, compares them by exchangeable methods
 * and reports the results. Records come from a line-based text file through load and go back
 * through save in the same layout. scoreMethod fills one series per method and fillDistanceRow one
 * matrix row at a time; the reports only read these, so scoring has to come first. Series and
 * matrices are indexed by entry position, which is why load discards them. Both comparers here
 * return similarities, where 1 is the best match.
 */
#include "common/share/vcd/colordb/color_image_database.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numeric>

#include "common/foundation/time64.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/detectors/emd_solver.h"

namespace {

// Minimum weight of a dominant colour.
constexpr std::uint32_t kColourThreshold = 13;

// False only for NaN, for which both comparisons fail; infinities pass.
bool isNumber(float v) { return v <= 0 || v >= 0; }

// The first character that is no blank is pushed back, line ends included, so the caller still
// sees the end of the line. False means end of file.
bool skipBlanks(std::FILE* f) {
    int c;
    while ((c = std::fgetc(f)) != EOF && (c == ' ' || c == '\t')) {
    }
    if (c == EOF) return false;
    std::ungetc(c, f);
    return true;
}

// A whitespace-separated field of at most max characters; false at the end
// of the line or file.
bool readField(std::FILE* f, std::string& out, std::size_t max) {
    out.clear();
    if (!skipBlanks(f)) return false;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        // Characters beyond max are read and dropped, so an overlong field is cut but the next
        // field still starts in the right place.
        if (out.size() < max) out += static_cast<char>(c);
    }
    // The line end stays unread: a further readField on this line then comes back empty and fails
    // instead of taking data from the next record.
    if (c == '\n' || c == '\r') std::ungetc(c, f);
    return !out.empty();
}

// The rest of the line (at most max characters kept), its end consumed.
std::string readRestOfLine(std::FILE* f, std::size_t max) {
    std::string out;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
        if (c != '\r' && out.size() < max) out += static_cast<char>(c);
    }
    return out;
}

bool parseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "12" passes, "12x" does not. Values out of range are
    // clamped by strtoll and still accepted.
    return end != nullptr && *end == '\0';
}

// Takes the text that writeHistogramText produces: a lone "0" for an empty histogram, else groups
// of four hex digits. The length and digits are checked before anything is added, so refused text
// leaves h zeroed.
bool parseHistogram(const std::string& text, C_VCDByteHistogram& h) {
    histogramZero(h);
    if (text == "0") return true;
    if (text.size() % 4 != 0) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    histogramAddText(h, text.c_str(), text.size());  // bins of 192 and more are skipped
    return true;
}

// One record after its "C"; false when it breaks off.
bool readRecord(std::FILE* f, ColorImageEntry& e) {
    std::string field;
    // In file order: object id, seconds, milliseconds, then the four box values.
    long long values[7];
    for (long long& v : values) {
        if (!readField(f, field, 32) || !parseInteger(field, v)) return false;
    }
    e.objectId = static_cast<std::uint32_t>(values[0]);
    // Checked before the casts below, which would turn a negative time into a huge unsigned one.
    if (values[1] < 0 || values[2] < 0) return false;
    e.time = static_cast<std::uint64_t>(values[1]) * kTicksPerSecond +
             static_cast<std::uint64_t>(values[2]) * kTicksPerMillisecond;
    for (int i = 0; i < 4; ++i) e.box[i] = static_cast<std::int32_t>(values[3 + i]);
    C_VCDByteHistogram* histograms[] = {&e.histogram1, &e.histogram2, &e.histogram3};
    for (C_VCDByteHistogram* h : histograms) {
        // The limit leaves room for four digits for each bin, the longest text writeHistogramText
        // can give.
        if (!readField(f, field, hsvBinCount * 4) || !parseHistogram(field, *h)) return false;
    }
    // The result is not needed: at the end of the file the name simply reads as empty.
    skipBlanks(f);
    e.name = readRestOfLine(f, kColorDatabaseLineMax);
    // save writes "-" for an empty name, so an image really called "-" also loads without a name.
    if (e.name == "-") e.name.clear();
    return true;
}

// Reads records until a line that is neither a comment nor a record, the
// end of the file or max records; each goes to sink when there is one.
std::size_t readRecords(std::FILE* f, std::size_t max, std::vector<ColorImageEntry>* sink) {
    std::size_t count = 0;
    // Comment lines do not count towards max. A blank line, any other first character or a broken
    // record ends the reading, and whatever follows it is ignored. The count covers complete
    // records only.
    while (count < max) {
        const int c = std::fgetc(f);
        if (c == '#') {
            (void)readRestOfLine(f, kColorDatabaseLineMax);
            continue;
        }
        if (c != 'C') break;
        ColorImageEntry entry;
        if (!readRecord(f, entry)) break;
        // The counting pass gives no sink and parses just as strictly, so both passes agree on
        // what a record is.
        if (sink != nullptr) sink->push_back(std::move(entry));
        ++count;
    }
    return count;
}

void writeHistogramText(std::ostream& out, const C_VCDByteHistogram& h) {
    bool any = false;
    char group[5];
    for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
        if (h[bin] == 0) continue;
        // Two hex digits for the bin and two for its count: bin 10 with count 5 gives "0a05". The
        // buffer holds these four and the terminator.
        std::snprintf(group, sizeof group, "%02x%02x", bin, h[bin]);
        out << group;
        any = true;
    }
    if (!any) out << '0';
}

// Quotes are replaced as well, because names also go into the src and alt attributes of the
// report.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

struct SeriesStatistics {
    // Stays false when the series holds a value that is not finite or has no median; the reports
    // then print no numbers.
    bool valid = false;
    float min = 0, median = 0, mean = 0, deviation = 0, max = 0;
};

SeriesStatistics firstStatistics(const C_VCDFloatSeries& s) {
    SeriesStatistics out;
    if (!s.allFinite() || !s.median(out.median)) return out;
    // The median is already in out; the braces read it into a temporary before out is overwritten.
    out = {true, s.minimum(), out.median, s.mean(), s.standardDeviation(), s.maximum()};
    return out;
}

// The counterpart of firstStatistics, built on the series' difference functions and with the same
// conditions for validity.
SeriesStatistics differenceStatistics(const C_VCDFloatSeries& s) {
    SeriesStatistics out;
    if (!s.allFinite() || !s.differenceMedian(out.median)) return out;
    out = {true, s.differenceMinimum(), out.median, s.differenceMean(), s.differenceStandardDeviation(),
           s.differenceMaximum()};
    return out;
}

// Order: minimum, median, mean with the deviation in brackets, maximum, all times 100. A mean of
// 0.5 with a deviation of 0.125 prints as "50.0(12.5)".
std::string statisticsText(const SeriesStatistics& s) {
    char text[160];
    std::snprintf(text, sizeof text, "%.1f/%.1f/%.1f(%.1f)/%.1f", s.min * 100, s.median * 100, s.mean * 100,
                  s.deviation * 100, s.max * 100);
    return text;
}

const char* kDoctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">";

// Bins of an entry's colour table: value 3 down to 0, saturation 3 down to
// 0, hue 0 to 11.
std::uint32_t binAt(int value, int saturation, int hue) {
    // Value takes the two lowest bits, saturation the next two and hue the rest: hue 2, saturation
    // 3, value 1 is bin 32 + 12 + 1 = 45. The highest is 11 * 16 + 15 = 191.
    return static_cast<std::uint32_t>(hue * 16 + saturation * 4 + value);
}

class IntersectionComparer final : public HistogramComparer {
public:
    // Sums the smaller share of each bin after scaling both histograms to 1, so the number of
    // pixels counted does not matter. Counts 10 and 30 against 20 and 20 give shares 0.25, 0.75
    // and 0.5, 0.5, hence 0.25 + 0.5 = 0.75. Identical distributions give 1 up to rounding; an
    // empty histogram gives 0.
    float distance(const C_VCDByteHistogram& a, const C_VCDByteHistogram& b) const override {
        const std::uint32_t sumA = histogramSum(a), sumB = histogramSum(b);
        if (sumA == 0 || sumB == 0) return 0;
        double common = 0;
        for (std::uint32_t i = 0; i < hsvBinCount; ++i)
            common += std::min(static_cast<double>(a[i]) / sumA, static_cast<double>(b[i]) / sumB);
        return static_cast<float>(common);
    }
    void prepare(C_VCDByteHistogram&, C_VCDByteHistogram&) const override {}
};

class EarthMoverComparer final : public HistogramComparer {
public:
    // Reduces both histograms to their dominant colours and measures the cost of moving one set of
    // weights onto the other. The result is 1 minus the average distance moved, clamped at 0. A
    // histogram without a dominant colour, or a solver that fails to start or answers a negative
    // cost, gives 0, the same as no similarity.
    float distance(const C_VCDByteHistogram& a, const C_VCDByteHistogram& b) const override {
        C_VCDHSVColorList la, lb;
        histogramToColorList(la, a, C_VCDHSVColorList::maxEntries, kColourThreshold, false);
        histogramToColorList(lb, b, C_VCDHSVColorList::maxEntries, kColourThreshold, false);
        std::uint32_t totalA = 0, totalB = 0;
        for (std::uint32_t i = 0; i < la.count; ++i) totalA += la.entries[i].weight;
        for (std::uint32_t j = 0; j < lb.count; ++j) totalB += lb.entries[j].weight;
        if (totalA == 0 || totalB == 0) return 0;
        simplexEMD emd;
        if (!emd.initialise(la.count, lb.count)) return 0;
        // Equal totals: each side scaled by the other's total.
        for (std::uint32_t i = 0; i < la.count; ++i) emd.setSupply(i, la.entries[i].weight * totalB);
        // Example: weights 30 and 10 against a single 20 have totals 40 and 20. Supplies become
        // 600 and 200, the demand 800, so both sides balance in whole numbers.
        for (std::uint32_t j = 0; j < lb.count; ++j) emd.setDemand(j, lb.entries[j].weight * totalA);
        for (std::uint32_t i = 0; i < la.count; ++i)
            for (std::uint32_t j = 0; j < lb.count; ++j)
                emd.setCost(i, j, static_cast<std::int32_t>(
                                      std::lround(colorDistance(la.entries[i].bin, lb.entries[j].bin) * 1000)));
        // Distances went in as whole thousandths, since the solver works on integers; the factor
        // 1000 below takes that out again.
        const std::int64_t cost = emd.solve(0, INT64_MAX);
        if (cost < 0) return 0;
        // The amount moved is totalA * totalB. With totals 40 and 20, a cost of 400000 is 400000 /
        // (800 * 1000) = 0.5 on average.
        const double moved = static_cast<double>(cost) / (static_cast<double>(totalA) * totalB * 1000.0);
        return static_cast<float>(1.0 - std::min(1.0, moved));
    }
    void prepare(C_VCDByteHistogram&, C_VCDByteHistogram&) const override {}
};

}  // namespace

void ColorImageEntry::assign(std::uint32_t id, std::uint64_t ticks, const C_VCDByteHistogram& first,
                             const C_VCDByteHistogram& second, const std::string& imageName) {
    objectId = id;
    time = ticks;
    histogramCopy(histogram1, first);
    histogramCopy(histogram2, second);
    // With an empty third histogram, the single-bin search of scoreMethod finds nothing and its
    // third value is 0.
    histogramZero(histogram3);
    name = imageName;
}

ColorImageDatabase::~ColorImageDatabase() {
    // A failing close must not leave the destructor.
    for (std::ofstream* stream : {&htmlStream_, &textStream_}) {
        try {
            // close throws only when the stream's exception mask asks for it.
            if (stream->is_open()) stream->close();
        } catch (const std::exception& e) {
            traceLogLine("ColorImageDatabase: closing a report stream failed: %s\n", e.what());
        }
    }
}

void ColorImageDatabase::setFileName(const std::string& name) { fileName_ = name; }

bool ColorImageDatabase::load() {
    std::FILE* f = fileName_.empty() ? nullptr : std::fopen(fileName_.c_str(), "rb");
    if (f == nullptr) return false;
    const bool ok = load(f);
    std::fclose(f);
    return ok;
}

// Reads from the current position and leaves the file open for the caller. A file without records
// still succeeds and leaves an empty database.
bool ColorImageDatabase::load(std::FILE* file) {
    if (file == nullptr) return false;
    // Counted first, then read, never past the count (the file may grow
    // between the two passes).
    const long start = std::ftell(file);
    const std::size_t count = readRecords(file, SIZE_MAX, nullptr);
    // This check comes before the first change, so a file that cannot be repositioned leaves the
    // old entries, scores and matrices as they were.
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return false;
    entries_.clear();
    entries_.reserve(count);
    readRecords(file, count, &entries_);
    // Scores and matrices refer to entries by position and would otherwise describe the replaced
    // ones.
    scores_.clear();
    matrices_.clear();
    return true;
}

// Parses the file anew and leaves the loaded entries alone. 0 stands both for a file without
// records and for one that cannot be opened.
std::size_t ColorImageDatabase::countRecords() const {
    std::FILE* f = fileName_.empty() ? nullptr : std::fopen(fileName_.c_str(), "rb");
    if (f == nullptr) return 0;
    const std::size_t count = readRecords(f, SIZE_MAX, nullptr);
    std::fclose(f);
    return count;
}

// Writes the fields in the order readRecord expects. Time is kept to the millisecond; finer ticks
// are dropped.
void ColorImageDatabase::save(std::ostream& out) const {
    for (const ColorImageEntry& e : entries_) {
        const std::uint64_t ticks = e.time & kTime64TickMask;
        out << "C " << e.objectId << ' ' << ticks / kTicksPerSecond << ' ' << (e.time / kTicksPerMillisecond) % 1000;
        for (std::int32_t v : e.box) out << ' ' << v;
        for (const C_VCDByteHistogram* h : {&e.histogram1, &e.histogram2, &e.histogram3}) {
            out << ' ';
            writeHistogramText(out, *h);
        }
        // The name comes last because it may hold blanks: the reader takes the rest of the line
        // for it.
        out << ' ' << (e.name.empty() ? std::string("-") : e.name) << '\n';
    }
}

// Scores each entry against its own histogram1: first with histogram2, second with histogram3,
// third with the best single bin of histogram3. The HTML report shows these as True, Diff and Min
// Diff. Scoring a method again overwrites its series.
void ColorImageDatabase::scoreMethod(const std::string& method, const HistogramComparer& comparer) {
    C_VCDFloatSeries& series = scores_[method];
    if (!series.resize(entries_.size())) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ColorImageEntry& e = entries_[i];
        series.first()[i] = comparer.distance(e.histogram2, e.histogram1);
        series.second()[i] = comparer.distance(e.histogram3, e.histogram1);
        float best = 0;
        for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
            if (e.histogram3[bin] == 0) continue;
            // A histogram with only this bin. Under the intersection comparer its share is 1, so
            // the result is the bin's share in histogram1: 30 of 120 gives 0.25. Under the earth
            // mover comparer, a bin of 13 or less is no dominant colour and scores 0.
            C_VCDByteHistogram single = {};
            single[bin] = e.histogram3[bin];
            best = std::max(best, comparer.distance(single, e.histogram1));
        }
        series.third()[i] = best;
    }
}

// n counts from 1, and a number outside the entries is ignored. Only row n is computed; with 3
// entries, n = 2 fills elements 3 to 5. Rows not yet asked for stay 0.
void ColorImageDatabase::fillDistanceRow(const std::string& method, const HistogramComparer& comparer, std::size_t n) {
    const std::size_t count = entries_.size();
    if (n < 1 || n > count) return;
    std::vector<float>& matrix = matrices_[method];
    // A matrix sized for another number of entries has its rows in the wrong places, so it is
    // started afresh.
    if (matrix.size() != count * count) matrix.assign(count * count, 0.0f);
    C_VCDByteHistogram prepared, other;
    histogramCopy(prepared, entries_[n - 1].histogram1);
    histogramCopy(other, entries_[n - 1].histogram2);
    // prepare may change both histograms, so it works on copies and the entries stay intact.
    comparer.prepare(prepared, other);
    for (std::size_t j = 0; j < count; ++j) {
        const float d = comparer.distance(prepared, entries_[j].histogram1);
        // NaN is stored as 0 because writeSimilarityPage sorts by this row, and std::sort needs a
        // consistent order.
        matrix[(n - 1) * count + j] = isNumber(d) ? d : 0.0f;
    }
}

// Adds up the raw counts and divides by their grand total, so an entry with more counts weighs
// more. The bins then sum to about 1, or stay 0 when there is nothing to average.
void ColorImageDatabase::averageHistogram(float (&out)[hsvBinCount]) const {
    std::fill(std::begin(out), std::end(out), 0.0f);
    double total = 0;
    for (const ColorImageEntry& e : entries_) {
        for (std::uint32_t i = 0; i < hsvBinCount; ++i) out[i] += e.histogram1[i];
        total += histogramSum(e.histogram1);
    }
    if (total > 0)
        for (float& v : out) v = static_cast<float>(v / total);
}

// Unlike averageHistogram, every entry with a dominant colour weighs the same: its weights are
// first scaled to 1, so 30 and 10 add 0.75 and 0.25. Entries without one are skipped and do not
// enter the sum.
void ColorImageDatabase::averageColours(float (&out)[hsvBinCount], std::uint32_t colourCount) const {
    std::fill(std::begin(out), std::end(out), 0.0f);
    double sum = 0;
    for (const ColorImageEntry& e : entries_) {
        C_VCDHSVColorList list;
        histogramToColorList(list, e.histogram1, colourCount, kColourThreshold, true);
        double weight = 0;
        for (std::uint32_t i = 0; i < list.count; ++i) weight += list.entries[i].weight;
        if (weight <= 0) continue;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const double share = list.entries[i].weight / weight;
            out[list.entries[i].bin] += static_cast<float>(share);
            sum += share;
        }
    }
    if (sum > 0)
        for (float& v : out) v = static_cast<float>(v / sum);
}

// Null for a method that was never scored. The pointer leads into the map and ends with the next
// successful load.
const C_VCDFloatSeries* ColorImageDatabase::scores(const std::string& method) const {
    const auto it = scores_.find(method);
    return it != scores_.end() ? &it->second : nullptr;
}

const std::vector<float>* ColorImageDatabase::distances(const std::string& method) const {
    const auto it = matrices_.find(method);
    return it != matrices_.end() ? &it->second : nullptr;
}

void ColorImageDatabase::writeHtmlReport(std::ostream& out) const {
    out << kDoctype << "\n<html>\n<head>\n<title>HSV ColorImage Database</title>\n"
        << "<style type=\"text/css\">\n.c0 { color:#FFFFFF; }\n.c1 { color:#FFFFFF; }\n.c2 { color:#000000; }\n"
           ".c3 { color:#000000; }\n</style>\n</head>\n<body style=\"background-color:#eeeeee\">\n";
    out << "<p>Statistics bin each value at most one bin from the last, from 0 to 1: data with gaps or outside that "
           "range is binned wrongly.</p>\n";
    out << "<table border=\"1\">\n<tr><td><b>Method</b></td><td><b>Min/Median/Mean/Max (best=100)</b></td>"
           "<td><b>Min/Median/Mean/Max of Min Difference (best=100)</b></td><td><b>Min Diff (best=100)</b></td>"
           "</tr>\n";
    for (const auto& [method, series] : scores_) {
        out << "<tr><td>" << escapeHtml(method) << "</td>";
        const SeriesStatistics first = firstStatistics(series), diff = differenceStatistics(series);
        // Both sets must be valid, as one row shows the two; otherwise a single "error" cell spans
        // the three columns.
        if (first.valid && diff.valid) {
            char minDiff[32];
            std::snprintf(minDiff, sizeof minDiff, "%.1f", diff.min * 100);
            out << "<td>" << statisticsText(first) << "</td><td>" << statisticsText(diff) << "</td><td>" << minDiff
                << "</td>";
        } else {
            out << "<td colspan=\"3\">error</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ColorImageEntry& e = entries_[i];
        out << "<p><b>" << i + 1 << ". Object ID " << e.objectId << "&nbsp;&nbsp;&nbsp;&nbsp;"
            << formatEntryTime(e.time) << "</b></p>\n";
        if (!e.name.empty()) out << "<p><img src=\"" << escapeHtml(e.name) << "\" alt=\"" << escapeHtml(e.name) << "\"></p>\n";
        out << "<table border=\"1\">\n";
        // Collected while the rows are written, since the line of hue totals comes below them.
        std::uint32_t columnSums[12] = {};
        for (int value = 3; value >= 0; --value) {
            for (int saturation = 3; saturation >= 0; --saturation) {
                out << "<tr>";
                std::uint32_t rowSum = 0;
                for (int hue = 0; hue < 12; ++hue) {
                    const std::uint32_t bin = binAt(value, saturation, hue);
                    std::uint8_t r = 0, g = 0, b = 0;
                    (void)convert_.binToRgb(bin, false, r, g, b);  // every bin of the table is below 192
                    char colour[8];
                    std::snprintf(colour, sizeof colour, "%02x%02x%02x", r, g, b);
                    out << "<td style=\"background-color:#" << colour << "\">";
                    // The class follows the cell's brightness: white digits for values 0 and 1,
                    // black for 2 and 3. Empty bins show only their colour.
                    if (e.histogram1[bin] != 0)
                        out << "<b class=\"c" << value << "\">" << static_cast<unsigned>(e.histogram1[bin]) << "</b>";
                    out << "</td>";
                    rowSum += e.histogram1[bin];
                    columnSums[hue] += e.histogram1[bin];
                }
                out << "<td>" << rowSum << "</td></tr>\n";
            }
        }
        out << "<tr>";
        for (std::uint32_t s : columnSums) out << "<td>" << s << "</td>";
        out << "<td>" << histogramSum(e.histogram1) << "</td></tr>\n</table>\n";
        out << "<table border=\"1\">\n<tr><td><b>Method</b></td><td><b>True (best=100)</b></td><td><b>Diff "
               "(best=100)</b></td><td><b>Min Diff (best=100)</b></td></tr>\n";
        for (const auto& [method, series] : scores_) {
            // A series has the length the database had when it was scored; entries past its end
            // get no row for that method.
            if (i >= series.count()) continue;
            char values[96];
            std::snprintf(values, sizeof values, "<td>%.1f</td><td>%.1f</td><td>%.1f</td>", series.first()[i] * 100,
                          series.second()[i] * 100, series.third()[i] * 100);
            out << "<tr><td>" << escapeHtml(method) << "</td>" << values << "</tr>\n";
        }
        out << "</table>\n";
    }
    out << "</body>\n</html>\n";
}

void ColorImageDatabase::writeSimilarityPage(std::ostream& out, const std::string& method, std::size_t n) const {
    const std::size_t count = entries_.size();
    const std::vector<float>* matrix = distances(method);
    constexpr int tile = 64;
    out << kDoctype << "\n<html>\n<head>\n<title>HSV ColorImage Database Sorted by image " << n << "</title>\n"
        << "<style type=\"text/css\">\n";
    // Each class cuts one 64-pixel tile out of tiles.png, which holds 16 to a row in entry order.
    // Image 18 has i = 17, so column 1 and row 1, and the offset is -64px -64px.
    for (std::size_t i = 0; i < count; ++i)
        out << ".img_" << i + 1 << " { width:" << tile << "px; height:" << tile
            << "px; background-image:url(\"tiles.png\"); background-repeat: no-repeat; background-position: -"
            << (i % 16) * tile << "px -" << (i / 16) * tile << "px; }\n";
    out << "</style>\n</head>\n<body>\n<h2 style=\"text-align:center\">Similar Object to this selected Object (" << n
        << "):</h2>\n";
    if (n >= 1 && n <= count) {
        out << "<div class=\"img_" << n << "\"></div>\n";
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Without a matrix of the current size the images keep their entry order.
        if (matrix != nullptr && matrix->size() == count * count) {
            const float* row = matrix->data() + (n - 1) * count;
            // Descending, because the row holds similarities and the closest images belong at the
            // top. Equal values may come in either order.
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return row[a] > row[b]; });
        }
        for (std::size_t i : order) {
            // The selected image already stands at the top of the page.
            if (i == n - 1) continue;
            out << "<div><div class=\"img_" << i + 1 << "\"></div>Image " << i + 1 << "</div>\n";
        }
    }
    out << "</body>\n</html>\n";
}

void ColorImageDatabase::writeTextReport(std::ostream& out) const {
    out << "Method\t\tMin/Median/Mean/Max (best=100)\t\tMin/Median/Mean/Max of Min Difference (best=100)\n";
    for (const auto& [method, series] : scores_) {
        out << method << "\t\t";
        const SeriesStatistics first = firstStatistics(series), diff = differenceStatistics(series);
        // A method without valid statistics keeps its line, with the name alone.
        if (first.valid && diff.valid) out << statisticsText(first) << "\t\t" << statisticsText(diff);
        out << '\n';
    }
    out << '\n';
}

void ColorImageDatabase::dump() const {
    if (!traceLogEnabled()) return;
    for (const ColorImageEntry& e : entries_) {
        // Entries whose name has at most two characters are left out of the trace.
        if (e.name.size() <= 2) continue;
        traceLogPrintf("i:%u %s %s\n", e.objectId, formatEntryTime(e.time).c_str(), e.name.c_str());
        for (int value = 3; value >= 0; --value) {
            for (int saturation = 3; saturation >= 0; --saturation) {
                // Twelve counts of at most 255 take three characters each, 36 in all plus the
                // terminator.
                char line[64];
                int at = 0;
                for (int hue = 0; hue < 12; ++hue)
                    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%3u",
                                        e.histogram1[binAt(value, saturation, hue)]);
                traceLogPrintf("%s\n", line);
            }
        }
    }
}

void histogramToColorList(C_VCDHSVColorList& list, const C_VCDByteHistogram& histogram, std::uint32_t maxColours,
                          std::uint32_t threshold, bool weighted) {
    // Callers can raise the threshold but not lower it below 13. The tests below are strict: a
    // weight of 13 is dropped and 14 is kept.
    threshold = std::max(threshold, kColourThreshold);
    struct Candidate {
        std::uint32_t weight;
        std::uint8_t bin;
    };
    Candidate candidates[C_VCDHSVColorList::maxEntries];
    std::uint32_t n = 0;
    auto add = [&](std::uint32_t weight, std::uint8_t bin) {
        // At most 20 kept; later ones overwrite the 20th.
        candidates[std::min(n, C_VCDHSVColorList::maxEntries - 1)] = {weight, bin};
        n = std::min(n + 1, C_VCDHSVColorList::maxEntries);
    };
    for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
        // Saturation sits in bits 2 and 3. Bins with saturation 0 are greys, whose hue says
        // little, so they are left to the loop below.
        const std::uint32_t saturation = (bin >> 2) & 3;
        if (saturation >= 1 && histogram[bin] > threshold) add(histogram[bin], static_cast<std::uint8_t>(bin));
    }
    for (std::uint32_t level = 0; level < 4; ++level) {
        std::uint8_t sum = 0;  // held in 8 bits
        // Greys of one brightness are pooled over all twelve hues and entered as hue 0, so level 2
        // adds bins 2, 18, 34 and so on and is listed as bin 2.
        for (std::uint32_t hue = 0; hue < 12; ++hue) sum = static_cast<std::uint8_t>(sum + histogram[hue * 16 + level]);
        if (sum > threshold) add(sum, static_cast<std::uint8_t>(level));
    }
    list.clear();
    // The list was cleared before this return, so a histogram without dominant colours gives an
    // empty list, not the caller's old one.
    if (n == 0) return;
    const std::uint32_t take = std::min({maxColours, n, C_VCDHSVColorList::maxEntries});
    // Only the heaviest take candidates need sorting; the order among equal weights is not fixed.
    std::partial_sort(candidates, candidates + take, candidates + n,
                      [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    for (std::uint32_t i = 0; i < take; ++i) {
        list.entries[i].weight = static_cast<std::uint8_t>(std::min<std::uint32_t>(candidates[i].weight, 255));
        list.entries[i].bin = candidates[i].bin;
    }
    list.count = static_cast<std::uint8_t>(take);
    list.updateRgb(weighted);
}

// The text is in the machine's local time zone; "?" stands for a time that localtime_r cannot
// convert.
std::string formatEntryTime(std::uint64_t time) {
    const std::uint64_t ticks = time & kTime64TickMask;
    // Stored seconds count from an epoch of their own; the offset moves them to the Unix epoch
    // that localtime_r expects.
    const std::time_t seconds = static_cast<std::time_t>(kTime64EpochUnix + static_cast<std::int64_t>(ticks / kTicksPerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return "?";
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    // strftime has no milliseconds, so they are appended at the end of its text, padded to three
    // digits: 42 gives ".042".
    std::snprintf(text + n, sizeof text - n, ".%03u", static_cast<unsigned>((ticks / kTicksPerMillisecond) % 1000));
    return text;
}

// Built on the first call and shared from then on. The comparer holds no state, so one instance
// serves all callers, who must not delete it.
const HistogramComparer& intersectionComparer() {
    static const IntersectionComparer comparer;
    return comparer;
}

const HistogramComparer& earthMoverComparer() {
    static const EarthMoverComparer comparer;
    return comparer;
}
