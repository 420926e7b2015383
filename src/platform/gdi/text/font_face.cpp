/*
 * Turns a request for a family, weight and slant, or for a character another face lacks, into a
 * shared FontFace that wraps one FreeType face. A request goes first to a cache of earlier
 * answers, then to pinned files, private fonts, the substitution table and fontconfig, and
 * whichever file wins is opened through openFace, so one file and index share one face. The lock,
 * the FreeType library handle and the caches are process-wide state. Adding a font or pinning a
 * file must also drop cached answers, because these would otherwise hide the change.
 * releaseTextEngine empties the face caches but ends FreeType only once the last face is gone.
 */
#include "platform/gdi/text/font_face.h"
#include "platform/gdi/text/text_testing.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/win32/base/text_conversion.h"

// Owns both handles. The cairo face is built on top of the FreeType face, so it has to go first,
// which ~FontFace takes care of. It is mutable because the const method cairoFace fills it in on
// first use.
struct plat::gdi::FontFace::Impl {
    FT_Face face = nullptr;
    mutable cairo_font_face_t* cairo = nullptr;
};

namespace plat::gdi {
namespace {

// FreeType faces are not safe to use from several threads at once; one lock
// guards the library, the faces and the caches.
// Made in static storage and never destroyed, like the caches below: no
// heap block is left when a library holding it is unloaded.
std::recursive_mutex& engineMutex() {
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    // The initializer of a function static runs once even when several threads arrive together, so
    // they all get the same mutex. It is recursive because locked functions call each other:
    // resolveFace can reach library(), and the FontFace constructor reaches advanceUnits.
    static std::recursive_mutex* mutex = new (storage) std::recursive_mutex;
    return *mutex;
}

// Started on first use and again after releaseTextEngine ended it.
FT_Library& libraryHandle() {
    static FT_Library lib = nullptr;
    return lib;
}

FT_Library library() {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    FT_Library& lib = libraryHandle();
    // A failed start leaves the handle null, so the next call tries again instead of handing out a
    // half-made library.
    if (lib == nullptr && FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
}

// Faces alive anywhere; the library may end only when none is.
std::atomic<int> liveFaces{0};

// Folds A to Z only, independent of the locale. Bytes of multi-byte UTF-8 characters pass
// unchanged, so "Arial" and "ARIAL" meet in one key while accented capitals stay distinct from
// their small forms.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return out;
}

// Records where a private face can be found rather than holding the face itself, so the entry
// stays usable after releaseTextEngine has emptied byFile, and the face is simply opened again.
struct PrivateFace {
    std::string family;  // lower case
    std::string file;
    int index = 0;
    int weight = kFontWeightNormal;
    bool italic = false;
};

// Has no locking of its own; users hold engineMutex. The three FacePtr maps keep faces alive and
// can be rebuilt, so releaseTextEngine clears them. privateFaces and pinned are registrations that
// nothing could rebuild, so they stay. In resolved and fallbacks a null value is a remembered "no
// face", which is different from a missing key.
struct Caches {
    std::vector<PrivateFace> privateFaces;
    std::map<std::pair<std::string, int>, FacePtr> byFile;
    std::map<std::tuple<std::string, int, bool>, FacePtr> resolved;
    std::map<std::tuple<char32_t, int, bool>, FacePtr> fallbacks;
    std::map<std::string, std::string> pinned;  // lower-case family -> file
};

// Never destroyed: a library's unload step releases the engine after the
// library's static objects are gone, and must find the caches still there.
// Static storage, so that releasing them leaves no heap block behind.
Caches& caches() {
    alignas(Caches) static unsigned char storage[sizeof(Caches)];
    static Caches* c = new (storage) Caches;
    return *c;
}

// Expects the engine lock to be held. A file that fails to open is not remembered, so a later call
// tries it again.
FacePtr openFace(const std::string& file, int index) {
    Caches& c = caches();
    const auto key = std::make_pair(file, index);
    if (auto it = c.byFile.find(key); it != c.byFile.end()) return it->second;
    if (library() == nullptr) return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(library(), file.c_str(), index, &ft) != 0) return nullptr;
    // Bitmap-only fonts have no design units to scale from, and every metric here is derived from
    // those. The face must be closed by hand, since no FontFace owns it yet.
    if (!FT_IS_SCALABLE(ft)) {
        FT_Done_Face(ft);
        return nullptr;
    }
    auto impl = std::make_unique<FontFace::Impl>();
    impl->face = ft;
    auto face = std::make_shared<FontFace>(std::move(impl));
    c.byFile[key] = face;
    return face;
}

// fontconfig's best file for a pattern; empty when it has none.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
};

// Converts from the 1 to 1000 OpenType scale to fontconfig's own. The clamp keeps odd requests
// inside the range that the conversion accepts.
int fcWeight(int weight) { return FcWeightFromOpenType(std::clamp(weight, 1, 1000)); }

// Adds to the caller's pattern, which the caller still destroys afterwards.
Match fcMatch(FcPattern* pattern, int weight, bool italic) {
    Match m;
    FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // the second fills in properties still unset. Matching without them gives unreliable results.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        // The strings fetched here belong to the found pattern, so they are copied into m before
        // that pattern is destroyed.
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<char*>(file);
        if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch)
            m.family = reinterpret_cast<char*>(family);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
        FcPatternDestroy(found);
    }
    return m;
}

Match matchFamily(const std::string& family, int weight, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    // With no family in the pattern, fontconfig chooses its default font for the weight and slant.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Match m = fcMatch(pattern, weight, italic);
    FcPatternDestroy(pattern);
    return m;
}

// Our substitution table: families the Parts name, mapped to faces Debian
// installs. An empty candidate list reserves a family to its private font.
struct Substitute {
    std::string_view family;  // lower case
    std::vector<std::string_view> candidates;
};

const std::vector<Substitute>& substitutes() {
    static const std::vector<Substitute> table = {
        {"arial", {"Liberation Sans", "DejaVu Sans"}},
        {"tahoma", {"DejaVu Sans"}},
        {"", {"Liberation Sans"}},
        {"ostrel icon kivplugin", {}},
    };
    return table;
}

FacePtr resolveLocked(const std::string& family, int weight, bool italic) {
    Caches& c = caches();
    // The pinned map, the private fonts and the substitution table all store lower-case names, so
    // this folded key is what each step compares with.
    const std::string key = lower(family);
    if (auto it = c.pinned.find(key); it != c.pinned.end()) return openFace(it->second, 0);

    // Private fonts of the process: the family's face closest in weight and
    // slant.
    const PrivateFace* best = nullptr;
    int bestScore = 0;
    for (const PrivateFace& p : c.privateFaces) {
        if (p.family != key) continue;
        // A wrong slant costs 1000, more than any weight difference within 1 to 1000. For a
        // request of 700 upright, a 400 upright face scores 300 and a 700 italic one scores 1000,
        // so the upright face wins. On a tie the face added first stays.
        const int score = std::abs(p.weight - weight) + (p.italic != italic ? 1000 : 0);
        if (best == nullptr || score < bestScore) {
            best = &p;
            bestScore = score;
        }
    }
    if (best != nullptr) return openFace(best->file, best->index);

    for (const Substitute& s : substitutes()) {
        if (s.family != key) continue;
        // Reached only when no private font carried the name. Returning null keeps fontconfig from
        // offering an unrelated font whose glyphs would mean something else.
        if (s.candidates.empty()) return nullptr;
        for (std::string_view candidate : s.candidates) {
            const Match m = matchFamily(std::string(candidate), weight, italic);
            // fontconfig answers with its nearest font even when the family is not installed, so
            // the name found has to equal the candidate before it counts. Otherwise the next
            // candidate is tried.
            if (!m.file.empty() && lower(m.family) == lower(candidate)) return openFace(m.file, m.index);
        }
        break;
    }
    // Last resort, for families outside the table and for those whose candidates are all missing.
    // Here any font fontconfig offers is accepted, whatever its name.
    const Match m = matchFamily(family, weight, italic);
    return m.file.empty() ? nullptr : openFace(m.file, m.index);
}

}  // namespace

// Reads all metrics once, so the plain getters need neither the lock nor FreeType.
FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    ++liveFaces;
    FT_Face f = impl_->face;
    family_ = f->family_name != nullptr ? f->family_name : "";
    // Callers divide by this value, so a zero from the font must not get through.
    unitsPerEm_ = f->units_per_EM > 0 ? f->units_per_EM : 2048;
    italic_ = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    weight_ = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? kFontWeightBold : kFontWeightNormal;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two Windows heights
    // are both zero would give a cell of no height, so it is passed over as well.
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        winAscent_ = os2->usWinAscent;
        winDescent_ = os2->usWinDescent;
        averageWidth_ = os2->xAvgCharWidth;
        // The numeric class is finer than the bold flag: a semibold face can report 600 where the
        // flag allows only 400 or 700.
        if (os2->usWeightClass != 0) weight_ = os2->usWeightClass;
    } else {
        winAscent_ = f->ascender;
        // FreeType's descender is normally negative, below the baseline, while winDescent_ counts
        // downwards as a positive number: -400 becomes 400.
        winDescent_ = -f->descender;
    }
    // Also covers the branch without a usable OS/2 table, which leaves the width at 0. The call
    // needs impl_ to be set already, and it takes the engine lock again.
    if (averageWidth_ == 0) averageWidth_ = advanceUnits(U'x');
}

FontFace::~FontFace() {
    if (impl_->cairo != nullptr) cairo_font_face_destroy(impl_->cairo);
    FT_Done_Face(impl_->face);
    // Lowered after FT_Done_Face, so a count of zero means that each face has really been closed.
    --liveFaces;
}

void releaseTextEngine() {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    Caches& c = caches();
    c.byFile.clear();
    c.resolved.clear();
    c.fallbacks.clear();
    FT_Library& lib = libraryHandle();
    // Clearing the maps destroys the faces nobody else holds. One still held elsewhere keeps the
    // count above zero, and the library must then stay, because ending it would free that face
    // under its holder.
    if (lib != nullptr && liveFaces == 0) {
        FT_Done_FreeType(lib);
        lib = nullptr;
    }
}

bool FontFace::hasGlyph(char32_t c) const {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    return FT_Get_Char_Index(impl_->face, c) != 0;
}

unsigned FontFace::glyphIndex(char32_t c) const {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    return FT_Get_Char_Index(impl_->face, c);
}

int FontFace::advanceUnits(char32_t c) const {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    const FT_UInt index = FT_Get_Char_Index(impl_->face, c);
    if (index == 0) return 0;
    // Without scaling, the advance comes back in font design units instead of 26.6 pixels. Loading
    // overwrites the face's single glyph slot, so the lock has to last until the advance is read.
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
    return static_cast<int>(impl_->face->glyph->advance.x);
}

cairo_font_face_t* FontFace::cairoFace() const {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    // Made on first use and kept for the life of the FontFace. The caller gets no reference of its
    // own to destroy.
    if (impl_->cairo == nullptr) impl_->cairo = cairo_ft_font_face_create_for_ft_face(impl_->face, 0);
    return impl_->cairo;
}

FacePtr resolveFace(std::string_view family, int weight, bool italic) {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    Caches& c = caches();
    const auto key = std::make_tuple(lower(family), weight, italic);
    if (auto it = c.resolved.find(key); it != c.resolved.end()) return it->second;
    FacePtr face = resolveLocked(std::string(family), weight, italic);
    // Null is stored too, so an unresolvable family is searched for once, until something clears
    // the map.
    c.resolved[key] = face;
    return face;
}

FacePtr resolveFace(std::u16string_view family, int weight, bool italic) {
    return resolveFace(std::string_view(plat::utf16ToUtf8(family)), weight, italic);
}

FacePtr fallbackFace(char32_t c, int weight, bool italic) {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    Caches& cache = caches();
    const auto key = std::make_tuple(c, weight, italic);
    if (auto it = cache.fallbacks.find(key); it != cache.fallbacks.end()) return it->second;
    FacePtr face;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    if (pattern != nullptr && set != nullptr) {
        FcCharSetAddChar(set, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
        const Match m = fcMatch(pattern, weight, italic);
        if (!m.file.empty()) {
            face = openFace(m.file, m.index);
            // fontconfig returns its closest font even if that font does not cover the character,
            // so the glyph itself is checked.
            if (face != nullptr && !face->hasGlyph(c)) face = nullptr;
        }
    }
    // The pattern holds its own reference to the set, so both are released here on every path,
    // including the one where just one of them could be created.
    if (set != nullptr) FcCharSetDestroy(set);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    cache.fallbacks[key] = face;
    return face;
}

namespace testing {

ScopedFontFile::ScopedFontFile(std::string_view family, std::string file) : family_(lower(family)) {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    Caches& c = caches();
    // Remembers an earlier pin of the same family so that nested scopes can restore it; an empty
    // previous_ stands for none. resolved is cleared because it may already hold an answer for
    // this family, while byFile is keyed by file and stays valid.
    if (auto it = c.pinned.find(family_); it != c.pinned.end()) previous_ = it->second;
    c.pinned[family_] = std::move(file);
    c.resolved.clear();
}

ScopedFontFile::~ScopedFontFile() {
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    Caches& c = caches();
    if (previous_.empty()) c.pinned.erase(family_);
    else c.pinned[family_] = previous_;
    c.resolved.clear();
}

}  // namespace testing
}  // namespace plat::gdi

int AddFontResourceExW(LPCWSTR path, DWORD flags, PVOID reserved) {
    (void)flags;
    (void)reserved;
    if (path == nullptr) return 0;
    using namespace plat::gdi;
    const std::string file = plat::utf16ToUtf8(path);
    std::lock_guard<std::recursive_mutex> guard(engineMutex());
    if (library() == nullptr) return 0;
    FT_Face probe = nullptr;
    // Index -1 asks FreeType to check the format and report the number of faces without selecting
    // one, which a collection file with several faces needs.
    if (FT_New_Face(library(), file.c_str(), -1, &probe) != 0) return 0;
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    int added = 0;
    Caches& c = caches();
    for (long i = 0; i < faces; ++i) {
        FacePtr face = openFace(file, static_cast<int>(i));
        // A face that cannot be opened or is not scalable is skipped, and the others in the file
        // still count.
        if (face == nullptr) continue;
        c.privateFaces.push_back({lower(face->familyName()), file, static_cast<int>(i), face->weight(), face->italic()});
        ++added;
    }
    if (added > 0) {
        // Tells fontconfig as well, so that fallbackFace can find characters in the new font. Both
        // answer caches then go, since a stored null or substitute could now have a better answer.
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
        c.resolved.clear();
        c.fallbacks.clear();
    }
    return added;
}

BOOL RemoveFontResourceExW(LPCWSTR path, DWORD flags, PVOID reserved) {
    (void)flags;
    (void)reserved;
    return path != nullptr ? TRUE : FALSE;
}
