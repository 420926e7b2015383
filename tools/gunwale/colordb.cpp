// gunwale colordb report: the colour image database's report of a database
// file, scored with the system's colour comparisons.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "commands.h"
#include "common/share/vcd/colordb/color_image_database.h"
#include "output_file.h"

// Loads one database file, scores it with two comparers and writes the report as HTML to a file or
// as text to standard output. runColordb checks the arguments before it opens anything, so misuse
// returns 2 with the usage on stderr, while a later failure goes through fail and returns 1. The
// report is built whole in memory before OutputFile is opened, so a database that does not load
// leaves no output behind.
void colordbUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale colordb report DB OUT.html\n"
                 "       gunwale colordb report --text DB\n"
                 "\n"
                 "Loads the colour image database DB (records of observed objects with their\n"
                 "colour histograms), scores the colour comparisons \"emd\" (one less the Earth\n"
                 "Mover's Distance over the bins' colour distances) and \"intersection\" (the\n"
                 "share two histograms hold in common) on it, and writes the HTML report to\n"
                 "OUT.html, or the text report to standard output with --text.\n");
}

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale colordb: %s\n", message.c_str());
    return 1;
}

}  // namespace

int runColordb(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            colordbUsage(stdout);
            return 0;
        }
    }
    if (argc != 3 || std::strcmp(argv[0], "report") != 0) {
        colordbUsage(stderr);
        return 2;
    }
    // Both forms have three arguments, so the second one decides: --text makes the third the
    // database and leaves no output path.
    const bool text = std::strcmp(argv[1], "--text") == 0;
    const char* db = text ? argv[2] : argv[1];
    const char* out = text ? nullptr : argv[2];
    if (db[0] == '-' || (out != nullptr && out[0] == '-')) {
        colordbUsage(stderr);
        return 2;
    }
    std::FILE* file = std::fopen(db, "rb");
    if (file == nullptr) return fail(withReason(std::string("cannot read ") + db, errno));
    ColorImageDatabase database(db);
    const bool loaded = database.load(file);
    // A read that failed (a folder, an I/O error) is no empty database.
    const int readError = std::ferror(file) == 0 ? 0 : errno != 0 ? errno : EIO;
    // readError is taken before this call, since fclose ends the stream and may change errno.
    std::fclose(file);
    if (readError != 0) return fail(withReason(std::string("cannot read ") + db, readError));
    if (!loaded) return fail(std::string("cannot read ") + db);
    if (database.entries().empty()) return fail(std::string(db) + " holds no colour image records");
    database.scoreMethod("emd", earthMoverComparer());
    database.scoreMethod("intersection", intersectionComparer());

    std::ostringstream report;
    if (text) database.writeTextReport(report);
    else database.writeHtmlReport(report);
    const std::string bytes = report.str();
    OutputFile output;
    std::string error;
    // The chain stops at the first step that fails, with its message in error; commit comes last,
    // after the whole report was accepted.
    if (!output.open(out, {{db, "database"}}, error) || !output.write(bytes.data(), bytes.size(), error) ||
        !output.commit(error))
        return fail(error);
    return 0;
}
