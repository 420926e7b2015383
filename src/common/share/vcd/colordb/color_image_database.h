#pragma once
// The colour image database: an offline evaluation tool that loads a text
// file of observed objects with their colour histograms, scores named
// colour-comparison methods on them and writes HTML and tab-separated
// reports of the results.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/share/vcd/colordb/color_convert.h"
#include "common/share/vcd/detectors/colour_statistics.h"

// Compares two 192-bin histograms: a similarity, 1 best.
class HistogramComparer {
public:
    virtual ~HistogramComparer() = default;
    virtual float distance(const C_VCDByteHistogram& a, const C_VCDByteHistogram& b) const = 0;
    // Applied to a histogram pair before the distances of a row are taken.
    virtual void prepare(C_VCDByteHistogram& a, C_VCDByteHistogram& b) const = 0;
};

struct ColorImageEntry {
    std::uint32_t objectId = 0;
    std::uint64_t time = 0;  // 90 kHz ticks; the low 51 bits count from 2000-01-01
    std::int32_t box[4] = {};
    C_VCDByteHistogram histogram1 = {};
    C_VCDByteHistogram histogram2 = {};  // the comparison reference
    C_VCDByteHistogram histogram3 = {};
    std::string name;  // image file name, may be empty

    // Histogram 3 is cleared.
    void assign(std::uint32_t id, std::uint64_t ticks, const C_VCDByteHistogram& first,
                const C_VCDByteHistogram& second, const std::string& imageName);
};

// The longest comment or name read from a file.
inline constexpr std::size_t kColorDatabaseLineMax = 1024;

class ColorImageDatabase {
public:
    ColorImageDatabase() = default;
    explicit ColorImageDatabase(std::string fileName) : fileName_(std::move(fileName)) {}
    ~ColorImageDatabase();
    ColorImageDatabase(const ColorImageDatabase&) = delete;
    ColorImageDatabase& operator=(const ColorImageDatabase&) = delete;

    // A non-empty name replaces the file name; an empty one clears it.
    void setFileName(const std::string& name);
    const std::string& fileName() const { return fileName_; }

    // Reads the file's records; true when they were read (a record that
    // breaks off ends the reading, the records before it stay).
    [[nodiscard]] bool load();
    // The same from an open stream.
    [[nodiscard]] bool load(std::FILE* file);
    // The records the file holds, counted as load reads them.
    std::size_t countRecords() const;
    // Every entry in the file format.
    void save(std::ostream& out) const;

    void scoreMethod(const std::string& method, const HistogramComparer& comparer);
    // Row n - 1 of the method's matrix (n counted from 1); nothing outside
    // 1..count.
    void fillDistanceRow(const std::string& method, const HistogramComparer& comparer, std::size_t n);

    // Bin by bin sum of histogram 1 over the total weight.
    void averageHistogram(float (&out)[hsvBinCount]) const;
    void averageColours(float (&out)[hsvBinCount], std::uint32_t colourCount) const;

    void writeHtmlReport(std::ostream& out) const;
    void writeSimilarityPage(std::ostream& out, const std::string& method, std::size_t n) const;
    void writeTextReport(std::ostream& out) const;
    // To the trace output.
    void dump() const;

    const std::vector<ColorImageEntry>& entries() const { return entries_; }
    std::vector<ColorImageEntry>& entries() { return entries_; }
    const C_VCDFloatSeries* scores(const std::string& method) const;
    const std::vector<float>* distances(const std::string& method) const;
    const ColorConvert& conversion() const { return convert_; }

    // The report streams the database owns; closed when it is destroyed.
    std::ofstream& htmlStream() { return htmlStream_; }
    std::ofstream& textStream() { return textStream_; }

private:
    std::string fileName_;
    std::ofstream htmlStream_;
    std::ofstream textStream_;
    std::vector<ColorImageEntry> entries_;
    std::map<std::string, C_VCDFloatSeries> scores_;
    std::map<std::string, std::vector<float>> matrices_;
    ColorConvert convert_;
};

// The dominant colours of a histogram: coloured bins above the threshold
// (at least 13) and grey levels whose sum is above it, largest first, at
// most maxColours (and 20), with their RGB from the bins.
void histogramToColorList(C_VCDHSVColorList& list, const C_VCDByteHistogram& histogram, std::uint32_t maxColours,
                          std::uint32_t threshold, bool weighted);

// "%d.%m.%Y %H:%M:%S.mmm" of a time in local time.
std::string formatEntryTime(std::uint64_t time);

// The comparers gunwale colordb scores with: the share two histograms hold in
// common, and one less the Earth Mover's Distance over the bins' colour
// distances (each histogram normalised to the same weight).
const HistogramComparer& intersectionComparer();
const HistogramComparer& earthMoverComparer();
